/*
 * Routes each message box to the installed service, or to stderr with the default button's answer
 * when there is none. The scripted service installs itself for its lifetime, answers from its
 * queue and keeps a record of what was asked. Service, beep hooks and beep count are plain
 * process-wide variables without locking.
 */
#include "msgbox.h"

#include <cstdio>

namespace ui {
namespace {
MessageBoxService* gService = nullptr;
BeepFn gHook = nullptr;
BeepFn gDefaultBeeper = nullptr;
int gBeeps = 0;

std::string describe(std::string_view text, std::string_view caption, int style)
{
    return "unscripted message box: caption [" + std::string(caption) + "] text [" + std::string(text) + "] style " +
           std::to_string(style);
}
}  // namespace

MessageBoxService::~MessageBoxService() = default;

int msgDefaultResult(int style)
{
    // Style 260 is 4 + 256: button set vbYesNo with default index 1, so the answer is vbNo. An
    // index beyond the set's buttons falls back to the first one.
    int d = msgDefaultIndex(style);
    switch (msgButtons(style)) {
    case vbOKCancel: return d == 1 ? vbCancel : vbOK;
    case vbYesNoCancel: return d == 2 ? vbCancel : d == 1 ? vbNo : vbYes;
    case vbYesNo: return d == 1 ? vbNo : vbYes;
    default: return vbOK;
    }
}

void setMessageBoxService(MessageBoxService* service) { gService = service; }
MessageBoxService* messageBoxService() { return gService; }

int msgBox(std::string_view text, int style, std::string_view caption)
{
    if (gService)
        return gService->show(text, caption, style);
    // The views need not end in a null byte, so their lengths are passed along.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    return msgDefaultResult(style);
}

ScopedMessageBoxService::ScopedMessageBoxService(MessageBoxService* service) : previous_(gService)
{
    gService = service;
}

// Nested scopes must end in reverse order, or an outer service is put back too early.
ScopedMessageBoxService::~ScopedMessageBoxService() { gService = previous_; }

// scope_ is the last member, so it is destroyed first and the service is withdrawn while the lists
// still exist.
ScriptedMessageBoxes::ScriptedMessageBoxes(Unscripted mode) : mode_(mode), scope_(this) {}
ScriptedMessageBoxes::~ScriptedMessageBoxes() = default;

ScriptedMessageBoxes& ScriptedMessageBoxes::answer(int result)
{
    answers_.push_back(result);
    return *this;
}

ScriptedMessageBoxes& ScriptedMessageBoxes::answerRestWith(int result)
{
    rest_ = result;
    return *this;
}

int ScriptedMessageBoxes::show(std::string_view text, std::string_view caption, int style)
{
    Box box{std::string(text), std::string(caption), style, 0};
    if (!answers_.empty()) {
        box.answer = answers_.front();
        // Queued answers go first; rest_ counts only once the queue is empty, and 0 there means
        // not set.
        answers_.pop_front();
    } else if (rest_ != 0) {
        box.answer = rest_;
    } else {
        std::string what = describe(text, caption, style);
        box.answer = msgDefaultResult(style);
        // Recorded before the throw, so boxes() and errors() show the box even if the exception is
        // caught on the way.
        boxes_.push_back(box);
        errors_.push_back(what);
        if (mode_ == Unscripted::Throw)
            throw UnscriptedBox(what);
        return box.answer;
    }
    boxes_.push_back(box);
    return box.answer;
}

void ScriptedMessageBoxes::clear()
{
    answers_.clear();
    boxes_.clear();
    errors_.clear();
    rest_ = 0;
}

void beep()
{
    ++gBeeps;
    if (gHook)
        gHook();
    else if (gDefaultBeeper)
        gDefaultBeeper();
}

void setBeepHook(BeepFn hook) { gHook = hook; }
void setDefaultBeeper(BeepFn beeper) { gDefaultBeeper = beeper; }
int beepCount() { return gBeeps; }
void resetBeepCount() { gBeeps = 0; }

}  // namespace ui
