/*
 * Answers message boxes, file dialogs and modal windows from a list of script lines, so that a
 * program can run unattended. installUiScriptFromEnv() reads the file and registers one UiScript
 * for all three. Each request then takes the front line through next() if its first word fits;
 * otherwise it is reported on stderr and cancelled or closed. Lines are used strictly in order,
 * and those never used are printed when the object is destroyed.
 */
#include "uiscript/uiscript.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "formhost/formhost.h"
#include "kv/text.h"
#include "plaintext/plaintext.h"

namespace ui {
namespace {

// Takes an answer as a word in any case or as a number from 1 to 7; 0 means it is neither.
int resultOf(std::string_view word)
{
    static const struct {
        const char* name;
        int code;
    } names[] = {{"ok", 1}, {"cancel", 2}, {"abort", 3}, {"retry", 4}, {"ignore", 5}, {"yes", 6}, {"no", 7}};
    const std::string w = kv::lowerAscii(word);
    for (auto n : names)
        if (w == n.name)
            return n.code;
    int v = std::atoi(std::string(word).c_str());
    return v >= 1 && v <= 7 ? v : 0;
}

std::unique_ptr<UiScript>& installed()
{
    static std::unique_ptr<UiScript> s;
    return s;
}

}  // namespace

UiScript::UiScript(std::deque<std::string> lines) : lines_(std::move(lines)) {}

UiScript::~UiScript()
{
    for (const auto& l : lines_)
        std::fprintf(stderr, "ui-script: left over %s\n", l.c_str());
}

// Removes the front line only when its first word equals kind, and puts what follows into rest. On
// a mismatch the line stays, so it holds up requests of other kinds until one of its own kind
// comes.
bool UiScript::next(std::string_view kind, std::string& rest)
{
    if (lines_.empty())
        return false;
    const std::string& line = lines_.front();
    auto blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    if (word != kind)
        return false;
    rest = blank == std::string::npos ? std::string() : kv::trimBlanks(line.substr(blank + 1));
    lines_.pop_front();
    return true;
}

void UiScript::unexpected(std::string_view kind, std::string_view text)
{
    std::fprintf(stderr, "ui-script: unexpected %.*s %.*s\n", int(kind.size()), kind.data(), int(text.size()),
                 text.data());
}

int UiScript::show(std::string_view text, std::string_view caption, int style)
{
    // What was asked goes to stderr, so a test can tell which box it answered.
    std::fprintf(stderr, "ui-script: box %d [%.*s] %.*s\n", style, int(caption.size()), caption.data(),
                 int(text.size()), text.data());
    std::string rest;
    // A box line with an unknown answer is used up all the same, and the box counts as cancelled.
    if (!next("box", rest) || resultOf(rest) == 0) {
        unexpected("box", text);
        return vbCancel;
    }
    return resultOf(rest);
}

FileDialogResult UiScript::show(const FileDialogRequest& req)
{
    FileDialogResult r;
    std::string rest;
    const char* kind = req.save ? "save" : "open";
    if (!next(kind, rest)) {
        unexpected(kind, req.caption.empty() ? req.initialDir : req.caption);
        return r;
    }
    if (rest == "cancel")
        return r;
    r.path = rest;
    // The title is the part after the last backslash: C:\\data\\a.txt gives a.txt, and a path
    // without one is its own title.
    auto cut = r.path.find_last_of('\\');
    r.title = cut == std::string::npos ? r.path : r.path.substr(cut + 1);
    return r;
}

void UiScript::formActivated(FormHost& form)
{
    const std::string name = form.name().toStdString();
    // What the window says goes to stderr as for a box: its caption and the
    // texts of its labels, in the order they were made.
    if (QWidget* w = form.widget()) {
        QStringList texts;
        for (const QLabel* l : w->findChildren<QLabel*>())
            texts << l->text();
        std::fprintf(stderr, "ui-script: form %s [%s] %s\n", name.c_str(), toCp1252(w->windowTitle()).c_str(),
                     toCp1252(texts.join(QStringLiteral(" | "))).c_str());
    }
    std::string rest;
    // The name is compared before next() runs, so a line meant for another window is not used up.
    // The space after the name keeps Main from matching a line for MainList.
    if (lines_.empty() || lines_.front().rfind("form " + name + " ", 0) != 0 || !next("form", rest)) {
        unexpected("form", name);
        // Runs from the event loop, once the activation has returned. With the form as context, Qt
        // drops the call if the form is destroyed first.
        QTimer::singleShot(0, &form, [&form] {
            if (form.isLoaded())
                form.unload(FormHost::CloseBox);
        });
        return;
    }
    // rest still begins with the window's name: from "Main okButton" this leaves okButton, looked
    // up below as the button's object name.
    const QString button = QString::fromStdString(rest.substr(rest.find(' ') + 1));
    QTimer::singleShot(0, &form, [&form, button] {
        // The window may have been unloaded between activation and this call.
        if (!form.isLoaded() || !form.widget())
            return;
        if (auto* b = form.widget()->findChild<QPushButton*>(button)) {
            b->click();
        } else {
            std::fprintf(stderr, "ui-script: no button %s in %s\n", button.toStdString().c_str(),
                         form.name().toStdString().c_str());
            form.unload(FormHost::CloseBox);
        }
    });
}

bool installUiScriptFromEnv(std::string_view programName)
{
    std::string var = "KAVORA_UI_SCRIPT_";
    // Only a to z are raised: a program called notes2 reads KAVORA_UI_SCRIPT_NOTES2.
    for (char c : programName)
        var += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    const char* file = std::getenv(var.c_str());
    if (!file || !*file)
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ui-script: %s cannot be read\n", file);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::deque<std::string> lines;
    for (auto& l : kv::splitLines(text.str())) {
        std::string t = kv::trimBlanks(l);
        if (!t.empty())
            lines.push_back(t);
    }
    // A file without any lines is installed too, and then every box, file dialog and modal window
    // counts as unexpected.
    installed() = std::make_unique<UiScript>(std::move(lines));
    UiScript* s = installed().get();
    setMessageBoxService(s);
    setFileDialogService(s);
    setModalActivationHook([s](FormHost& f) { s->formActivated(f); });
    // Lines left over are reported at exit.
    std::atexit([] { installed().reset(); });
    return true;
}

}  // namespace ui
