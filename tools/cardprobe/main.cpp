// cardprobe --dir FOLDER --card NAME [--record N] [--data-origin N] [--fixed-metrics] [--script FILE]
//
// Opens one card of the installation in FOLDER in the real card window
// (offscreen), as the home card's Go leaves it, then runs the script's user
// actions one line at a time:
//   focus TAG|NAME   type TEXT   key KEY   click NAME   menu TITLE/ENTRY
//   row N   answer OK|Cancel|Yes|No   dump   state   close   shot PNG
//   fault write|commit K   (the K-th data file of a record insertion or
//                          removal fails to be written or to replace its file)
// Every message box is printed as it is answered; "dump" prints the shown
// card window and every entry of its control collection, in twips; "state"
// the card's record count and the PLU codes chosen for the send filter;
// "close" closes the shown card window as its close box does (a quit that
// goes through ends the script and prints "ended").
// The folder is prepared as kavora's start-up would, but without the cipher
// request, INI rewrites or work-file deletion: the folder is left as found
// except for what the script itself saves.
// Exit: 0 after the script, 1 when the card did not open, 2 on usage errors.
#include <QAction>
#include <QKeyEvent>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cards/rewrite.h"
#include "flexgrid/flexgrid.h"
#include "kavora/app.h"
#include "cards/card_window.h"
#include "kavora/carddata.h"
#include "kavora/cardlist.h"
#include "kavora/codetable.h"
#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "kavora/windows.h"
#include "msgbox/msgbox.h"
#include "plaintext/plaintext.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/init.h"
#include "plat/path.h"
#include "twips/twips.h"
#include "vbcombo/vbcombo.h"
#include "vblabel/vblabel.h"
#include "vbline/vbline.h"
#include "vbtextbox/vbtextbox.h"

namespace {

using cards::CardWindow;

// Returns the exit code for a wrong command line, so that main can end with "return usage()".
int usage()
{
    std::fprintf(stderr, "usage: cardprobe --dir FOLDER --card NAME [--record N] [--data-origin N] "
                         "[--fixed-metrics] [--script FILE]\n");
    return 2;
}

// Fonts 16 px high, 7 px a character, a text as wide as its characters.
struct FixedText : ui::twips::TextMetricsProvider {
    ui::twips::TextMetrics metrics(const QFont&) override { return {16, 7}; }
    int textWidth(const QFont&, const QString& text) override { return 7 * static_cast<int>(text.size()); }
};

// Replaces what would depend on the machine's fonts, screen and style, so that dumps can be
// compared between machines. At 15 twips a pixel, one 7 px character is 105 twips wide. The
// provider is passed by address and has to stay alive while windows are measured.
void useFixedMetrics(FixedText& text)
{
    ui::twips::setTwipsPerPixelOverride(15);
    ui::twips::setScreenSizeOverride(1024, 768);
    ui::twips::setComboHeightOverride(21);
    ui::twips::setScrollBarExtentOverride(16);
    ui::twips::setTextMetricsProvider(&text);
}

// The start-up's folders and tables for the installation at `winFolder`.
void prepareFolder(const std::string& winFolder)
{
    using namespace kavora;
    using namespace cards;
    Globals& g = globals();
    AppState& s = appState();
    s.TemplateToggle = s.Template1Loaded = s.Template2Loaded = s.TaxFormLoaded = 0;
    // Both folders get their closing separator here, because the file names and subfolders below
    // are simply appended to them.
    g.ProgramDir = g.IniDir = plat::appendSlash(winFolder);
    ChangeToProgramFolder();
    // A missing key becomes an empty name and is not treated as an error.
    g.MachineName = iniValue(g.ProgramDir + "kavora.ini", "SYSTEM INFO", "MACHINE_ID", kIniBufLong).value_or("");
    g.FileInfoIniPath = g.IniDir + "KAVORA.INI";
    g.VcDir = g.ProgramDir + "KAVORA01\\";
    g.WorkDir = g.ProgramDir + "DATA\\";
    g.CommWorkDir = g.ProgramDir + "TEMP\\";
    g.AllRamFileName = iniValue(g.IniDir + "Meltsys.ini", "ALLRAM", "filename1", kIniBufLong).value_or("all");
    g.PcDataExt = ".lnk";
    g.ItemSuffix = " Item";
    deriveFolderPaths();
    // Values that stay in force when the profile has no digit count: with a divisor of 1, amounts
    // are not scaled.
    g.CurrencyDivisor = 1;
    g.CurrencyDigits = 1;
    std::string digits(kIniBufLong, '\0');
    // The string serves as the buffer and is then cut to the length the call returned, so that the
    // unused zero bytes do not become part of the number.
    digits.resize(plat::GetProfileString("intl", "iCurrDigits", "NULL", digits.data(), kIniBufLong));
    if (!isMissing(digits)) {
        // Limited to 0 to 4 digits. Two digits give a divisor of 10 * 10 = 100; none leave it at
        // 1; a setting of 9 counts as 4 and gives 10000.
        const std::int32_t d = std::clamp(intValue(digits), 0, 4);
        g.CurrencyDigits = d;
        for (std::int32_t k = 1; k <= d; ++k)
            g.CurrencyDivisor *= 10;
    }
    g.DecimalPoint = ".";
    s.transfer.NewDataMode = false;

    LoadTaxRateSign();
    SetDefaultCardFont();
    LoadXchgCodeTable();
    LoadCardList();
    LoadCardTitles();
    BuildSelectFileList();
    LoadFileInfo();
    s.CodeEntryActive = s.StackAddPending = s.StackEditFlag2 = s.StackEditFlag3 = false;
    s.CardOpenState = kCardOpenNormal;
    s.FirstActivation = 1;
    s.HelpFile = g.ProgramDir + "kavora.hlp";
    s.ExitOnUnload = true;
    CardData& c = cardData();
    c.PluCurrentRecord = 1;
    c.PluRecordNo = 1;
}

// As a receive leaves the lists: every item whose save file is in the work folder.
void selectReceivedItems()
{
    using namespace kavora;
    // Looks for each item's file under the work folder, its save name and the .lnk extension.
    // Items without a file keep the mark they had, and the cards are marked last, after the item
    // marks are complete.
    const Globals& g = globals();
    for (TransferFileItem& item : transferLists().ModelFileList)
        if (plat::exists(g.WorkDir + GetSaveFileName(item.Name, 1) + g.PcDataExt))
            item.Selected = 1;
    MarkTransferCards();
}

// The card window now on screen, or null when neither template is loaded and visible, as when the
// start form or the tax form is up. The cast relies on both slots holding CardWindow objects.
CardWindow* shownCard()
{
    auto& f = kavora::forms();
    for (kavora::TemplateWindow* t : {f.Template1.get(), f.Template2.get()})
        if (t && t->isLoaded() && t->isVisible())
            return static_cast<CardWindow*>(t);
    return nullptr;
}

std::string u8(const QString& s) { return s.toUtf8().toStdString(); }

// Up to 12 significant digits without trailing zeros, so 1500.0 prints as 1500 and whole twips
// values stay short.
std::string num(double v) { return u8(QString::number(v, 'g', 12)); }

std::string answerName(int a)
{
    switch (a) {
    case ui::vbOK: return "OK";
    case ui::vbCancel: return "Cancel";
    case ui::vbYes: return "Yes";
    case ui::vbNo: return "No";
    default: return std::to_string(a);
    }
}

// Picks the text by the control's type, since labels keep theirs in a caption. A control of
// another kind, such as a grid or a line, gives an empty string.
QString widgetText(QObject* o)
{
    if (auto* a = qobject_cast<QAction*>(o))
        return a->text();
    if (auto* t = qobject_cast<ui::VbTextBox*>(o))
        return t->text();
    if (auto* c = qobject_cast<ui::VbCombo*>(o))
        return c->text();
    if (auto* l = qobject_cast<ui::VbLabel*>(o))
        return l->caption();
    if (auto* b = qobject_cast<QPushButton*>(o))
        return b->text();
    return {};
}

// Writes one line for the window and one for each action or widget in its control collection.
// Without a card it names whichever of the start and tax forms is visible, so a script can show
// where it ended up.
void dump(CardWindow* w)
{
    if (!w) {
        for (const char* name : {"StartForm", "TaxForm"}) {
            ui::FormHost* f = std::strcmp(name, "StartForm") == 0 ? kavora::forms().StartForm : kavora::forms().TaxForm;
            if (f && f->isLoaded() && f->isVisible())
                std::printf("window form=\"%s\"\n", name);
        }
        return;
    }
    const auto r = ui::twips::twipsRect(w->widget());
    std::printf("window tag=\"%s\" size=%s,%s pos=%s,%s limits=%d,%d\n",
                u8(w->widget()->property("Tag").toString()).c_str(), num(r.width).c_str(), num(r.height).c_str(),
                num(r.left).c_str(), num(r.top).c_str(), w->sizeLimits().GridWidthLimit,
                w->sizeLimits().GridHeightLimit);
    const auto& entries = w->collection();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        std::string name = u8(e.name);
        // Members of a control array print with their element, as in Grid1(2); a negative element
        // means a single control.
        if (e.element >= 0)
            name += "(" + std::to_string(e.element) + ")";
        std::string line = "ctl " + std::to_string(i) + " " + name;
        // Menu entries are actions and not widgets: they have no position or tab order, so their
        // line is shorter and they are finished here.
        if (auto* a = qobject_cast<QAction*>(e.object)) {
            line += " tag=\"\" vis=" + std::to_string(a->isVisible() ? 1 : 0) +
                    " en=" + std::to_string(a->isEnabled() ? 1 : 0) + " text=\"" + u8(a->text()) + "\"";
            std::printf("%s\n", line.c_str());
            continue;
        }
        auto* wid = qobject_cast<QWidget*>(e.object);
        // An entry that is not a widget prints nothing, but its index is still counted, so the
        // numbers in the output may have gaps.
        if (!wid)
            continue;
        line += " tag=\"" + u8(wid->property("Tag").toString()) + "\"";
        // A line is described by its end points and border width, because a bounding rectangle
        // would not tell which way it slants.
        if (auto* l = qobject_cast<ui::VbLine*>(wid)) {
            line += " line=" + num(l->x1()) + "," + num(l->y1()) + "," + num(l->x2()) + "," + num(l->y2()) + "," +
                    std::to_string(l->borderWidth());
        } else {
            const auto cr = ui::twips::twipsRect(wid);
            line += " rect=" + num(cr.left) + "," + num(cr.top) + "," + num(cr.width) + "," + num(cr.height);
        }
        // A control without the property gets -1, which keeps it apart from a real tab index of 0.
        const QVariant tab = wid->property("TabIndex");
        line += " tab=" + std::to_string(tab.isValid() ? tab.toInt() : -1);
        // Asks for the control's own hidden state and not for isVisible(), which would also be
        // false whenever a parent is hidden.
        line += " vis=" + std::to_string(wid->isHidden() ? 0 : 1) + " en=" + std::to_string(wid->isEnabled() ? 1 : 0);
        line += " text=\"" + u8(widgetText(wid)) + "\"";
        std::printf("%s\n", line.c_str());
    }
}

// A control of the shown card by tag (generated controls), by name, or NAME(ELEMENT).
QWidget* findControl(CardWindow* w, const QString& what)
{
    if (!w)
        return nullptr;
    const auto& entries = w->collection();
    // Generated controls follow the designed ones in the collection. Their tags are tried first,
    // so a tag wins over a control name that reads the same.
    for (int i = w->designedCount(); i < static_cast<int>(entries.size()); ++i)
        if (QWidget* c = w->widgetAt(i); c && c->property("Tag").toString() == what)
            return c;
    QString name = what;
    int element = -1;
    // For Text1(3) the bracket is at 5 and the length is 8, so the name is Text1 and the element
    // is the 8 - 5 - 2 = 1 character after the bracket. Text that is not a number counts as
    // element 0.
    if (what.endsWith(')') && what.contains('(')) {
        const int open = what.indexOf('(');
        name = what.left(open);
        element = what.mid(open + 1, what.size() - open - 2).toInt();
    }
    return w->widgetNamed(name, element);
}

// Turns a script's key text into a Qt key and its modifiers. When the result is false, key keeps
// its old value and the modifiers may already be filled in, so callers must not use them.
bool parseKey(const QString& text, int& key, Qt::KeyboardModifiers& mods)
{
    mods = Qt::NoModifier;
    QString k = text;
    // Takes off one prefix per pass, so modifiers may stand in any order: Ctrl+Shift+F5 leaves F5
    // with both set. A prefix with nothing behind it ends as an empty key and is refused.
    for (;;) {
        if (k.startsWith("Shift+", Qt::CaseInsensitive)) {
            mods |= Qt::ShiftModifier;
            k = k.mid(6);
        } else if (k.startsWith("Ctrl+", Qt::CaseInsensitive)) {
            mods |= Qt::ControlModifier;
            k = k.mid(5);
        } else if (k.startsWith("Alt+", Qt::CaseInsensitive)) {
            mods |= Qt::AltModifier;
            k = k.mid(4);
        } else {
            break;
        }
    }
    static const std::vector<std::pair<QString, int>> names = {{"Enter", Qt::Key_Return},
                                                               {"Esc", Qt::Key_Escape},
                                                               {"Tab", Qt::Key_Tab},
                                                               {"Up", Qt::Key_Up},
                                                               {"Down", Qt::Key_Down},
                                                               {"Left", Qt::Key_Left},
                                                               {"Right", Qt::Key_Right},
                                                               {"Home", Qt::Key_Home},
                                                               {"End", Qt::Key_End},
                                                               {"PgUp", Qt::Key_PageUp},
                                                               {"PgDn", Qt::Key_PageDown},
                                                               {"Delete", Qt::Key_Delete},
                                                               {"Backspace", Qt::Key_Backspace},
                                                               {"Space", Qt::Key_Space}};
    for (const auto& [n, v] : names)
        if (k.compare(n, Qt::CaseInsensitive) == 0) {
            key = v;
            return true;
        }
    // F5 becomes Key_F1 + 4, and F17 is refused. A lone F is too short for this branch and is
    // taken as the letter below.
    if (k.size() >= 2 && (k[0] == 'F' || k[0] == 'f')) {
        bool ok = false;
        const int n = k.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 16) {
            key = Qt::Key_F1 + n - 1;
            return true;
        }
    }
    // Qt's codes for Latin letters and digits equal the upper-case character, so "a" gives 0x41,
    // which is Key_A.
    if (k.size() == 1) {
        key = k[0].toUpper().unicode();
        return true;
    }
    return false;
}

// Key presses as the system delivers them: the press to the target, the
// release to whichever control has the focus by then.
class KeySender {
public:
    void click(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text = {})
    {
        for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
            // The focus is read again for the release, as the press may have moved it: after a Tab
            // the next control gets the release. If nothing has the focus by then, the first
            // target gets it.
            QWidget* to = t == QEvent::KeyPress ? target : QApplication::focusWidget();
            QKeyEvent e(t, key, mods, text);
            QApplication::sendEvent(to ? to : target, &e);
        }
    }
    // The key code ignores case, so "A" and "a" give the same key; Shift and the text sent along
    // carry the difference.
    void type(QWidget* target, QChar ch)
    {
        int key = ch.toUpper().unicode();
        Qt::KeyboardModifiers mods = Qt::NoModifier;
        if (ch.isUpper())
            mods = Qt::ShiftModifier;
        click(target, key, mods, QString(ch));
    }
};

// Runs the script one line at a time. The key sender and the print position are kept between
// lines; the window is not, because any line may replace or close it.
class Probe {
public:
    explicit Probe(ui::ScriptedMessageBoxes& boxes) : boxes_(boxes) {}

    // Prints the boxes that have come up since the last call; printed_ remembers how far the list
    // has been written, so no box appears twice.
    void printBoxes()
    {
        const auto& all = boxes_.boxes();
        for (; printed_ < all.size(); ++printed_) {
            const auto& b = all[printed_];
            std::printf("box style=%d caption=\"%s\" text=\"%s\" answer=%s\n", b.style,
                        u8(ui::fromCp1252(b.caption)).c_str(), u8(ui::fromCp1252(b.text)).c_str(),
                        answerName(b.answer).c_str());
        }
        // Flushed at every call so that the output is out before the next action runs, and keeps
        // its place if that action ends the process.
        std::fflush(stdout);
    }

    // False for a line that is not a command.
    bool run(const QString& line)
    {
        // Splits at the first blank alone, so an argument may contain blanks: "menu File/Save As"
        // gives the command menu and the argument File/Save As.
        const int blank = line.indexOf(' ');
        const QString cmd = blank < 0 ? line : line.left(blank);
        const QString arg = blank < 0 ? QString() : line.mid(blank + 1);
        // Looked up anew for every line, since the line before may have switched to the other
        // template or closed the card. It is null when no card is shown, and the branches below
        // have to allow for that.
        CardWindow* w = shownCard();
        if (cmd == "dump") {
            dump(w);
        } else if (cmd == "answer") {
            static const std::vector<std::pair<QString, int>> answers = {
                {"OK", ui::vbOK}, {"Cancel", ui::vbCancel}, {"Yes", ui::vbYes}, {"No", ui::vbNo}};
            bool known = false;
            for (const auto& [n, v] : answers)
                if (arg.compare(n, Qt::CaseInsensitive) == 0) {
                    // An answer line has to stand before the line that raises the box, because the
                    // box is answered while that action is still running.
                    boxes_.answer(v);
                    known = true;
                }
            // A malformed line returns false and ends the script, while a well-formed one that
            // finds no target goes through note() and lets the script continue.
            if (!known)
                return false;
        } else if (cmd == "focus") {
            QWidget* c = findControl(w, arg);
            if (!c)
                return note("no control " + arg);
            // A widget gets the keyboard focus once its window is active, so the activation has to
            // be delivered before setFocus() is called.
            c->window()->activateWindow();
            QCoreApplication::processEvents();
            c->setFocus(Qt::OtherFocusReason);
        } else if (cmd == "type") {
            QWidget* f = QApplication::focusWidget();
            if (!f)
                return note("nothing has the focus");
            // The typed text replaces the box's, as after a Tab into it.
            if (auto* e = qobject_cast<QLineEdit*>(f))
                e->selectAll();
            else if (auto* c = qobject_cast<QComboBox*>(f); c && c->lineEdit())
                c->lineEdit()->selectAll();
            for (const QChar ch : arg) {
                // Asked again for every character, because a key may move the focus or close the
                // window. The rest of the text goes to the new control, or is dropped when nothing
                // has the focus.
                QWidget* target = QApplication::focusWidget();
                if (!target)
                    break;
                keys_.type(target, ch);
                QCoreApplication::processEvents();
            }
        } else if (cmd == "key") {
            int key = 0;
            Qt::KeyboardModifiers mods;
            if (!parseKey(arg, key, mods))
                return false;
            QWidget* target = QApplication::focusWidget();
            // With no focused control the key goes to the card window itself, so that keys the
            // window handles still work.
            if (!target && w)
                target = w->widget();
            if (!target)
                return note("no window for the key");
            // The text a keyboard would send with the key: "a" gives a, Shift+a gives A, and
            // Ctrl+a gives none. Enter and the arrows have codes above 0x80 and also carry no
            // text.
            QString typed;
            if (key == Qt::Key_Tab)
                typed = QStringLiteral("\t");
            else if (key == Qt::Key_Space)
                typed = QStringLiteral(" ");
            else if (key < 0x80 && QChar(key).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier)))
                typed = (mods & Qt::ShiftModifier) ? QString(QChar(key)) : QString(QChar(key)).toLower();
            keys_.click(target, key, mods, typed);
        } else if (cmd == "click") {
            auto* b = findControl(w, arg);
            if (!b)
                return note("no control " + arg);
            // Press and release are sent apart with the events handled in between, so that what
            // the press sets off has run before the release arrives.
            QTest::mousePress(b, Qt::LeftButton);
            QCoreApplication::processEvents();
            QTest::mouseRelease(b, Qt::LeftButton);
        } else if (cmd == "close") {
            // The window manager's close box (or Alt+F4).
            if (!w || !w->widget())
                return note("no card window to close");
            // Goes through the window's close event, so the card can still ask about unsaved data
            // or refuse.
            w->widget()->close();
        } else if (cmd == "menu") {
            const QStringList parts = arg.split('/');
            if (!w || parts.size() != 2)
                return note("no menu " + arg);
            QMenu* m = w->menu(parts[0]);
            QAction* a = w->menuEntry(parts[1]);
            if (!m || !a)
                return note("no menu " + arg);
            // The menu is never opened on screen, so its signal is sent by hand: handlers that
            // show or disable entries must run before the entry's state is read.
            emit m->aboutToShow();
            QCoreApplication::processEvents();
            // A hidden or disabled entry is passed over without a message, as a user could not
            // choose it either.
            if (a->isVisible() && a->isEnabled())
                a->trigger();
        } else if (cmd == "state") {
            const auto& c = kavora::cardData();
            std::string chosen;
            // Codes with a mark other than 0 are joined with commas, as in 3,7,12; with none
            // chosen the field stays empty.
            for (const auto& [code, mark] : kavora::transferLists().SelectedPluCodes)
                if (mark != 0)
                    chosen += (chosen.empty() ? "" : ",") + std::to_string(code);
            std::printf("state card=\"%s\" records=%d selected=%s\n", kavora::globals().CurrentCardName.c_str(),
                        c.LinkRecordCount, chosen.c_str());
        } else if (cmd == "fault") {
            const QStringList parts = arg.split(' ');
            bool ok = false;
            const int k = parts.size() == 2 ? parts[1].toInt(&ok) : 0;
            // Takes exactly a kind and a number from 0 up; "fault write" alone or "fault read 1"
            // is not a script line.
            if (!ok || k < 0 || (parts[0] != "write" && parts[0] != "commit"))
                return false;
            // Starts from a new object, so each fault line replaces the one before: "fault commit
            // 1" after "fault write 2" leaves the commit fault alone in force.
            cards::RewriteFault fault;
            (parts[0] == "write" ? fault.failWrite : fault.failCommit) = k;
            kavora::services().rewriteFault = fault;
        } else if (cmd == "row") {
            bool ok = false;
            const int row = arg.toInt(&ok);
            ui::FlexGrid* g = nullptr;
            // A negative CodePageRow means that there is no list to act on; g then stays null and
            // the line is reported. Otherwise the value is the element of Grid1 to use.
            if (w && w->editor().CodePageRow >= 0)
                g = qobject_cast<ui::FlexGrid*>(w->widgetNamed("Grid1", w->editor().CodePageRow));
            if (!ok || !g)
                return note("no list grid row " + arg);
            g->setRow(row);
        } else if (cmd == "shot") {
            // a picture of the shown card window, frame excluded
            if (!w || !w->widget() || !w->widget()->grab().save(arg))
                return note("no picture saved to " + arg);
        } else {
            return false;
        }
        // Events queued by the action are handled first, so that boxes they raise are printed with
        // this line. Lines that ended in note() skip this, and their boxes follow with the next
        // print.
        QCoreApplication::processEvents();
        printBoxes();
        return true;
    }

private:
    // Reports a step that could not be done, and returns true so that run() can pass it straight
    // on and the script continues.
    bool note(const QString& what)
    {
        std::fprintf(stderr, "cardprobe: %s\n", u8(what).c_str());
        return true;
    }
    ui::ScriptedMessageBoxes& boxes_;
    KeySender keys_;
    std::size_t printed_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    std::string dir, card, script;
    int record = 1, origin = kavora::kDataOriginStart;
    bool fixed = false;
    // Accepts a whole decimal number within the range of int. In "12x" parsing stops at x, which
    // is not the end of the text, so it is refused; an empty argument is refused too, and out
    // keeps its value.
    auto number = [](const char* s, int& out) {
        char* end = nullptr;
        const long v = std::strtol(s, &end, 10);
        if (!*s || *end || v < INT_MIN || v > INT_MAX)
            return false;
        out = static_cast<int>(v);
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value but stands last matches no branch and ends in the usage
        // message, so argv is not read past its end.
        const bool more = i + 1 < argc;
        if (std::strcmp(argv[i], "--dir") == 0 && more)
            dir = argv[++i];
        else if (std::strcmp(argv[i], "--card") == 0 && more)
            card = argv[++i];
        else if (std::strcmp(argv[i], "--record") == 0 && more) {
            if (!number(argv[++i], record))
                return usage();
        } else if (std::strcmp(argv[i], "--data-origin") == 0 && more) {
            if (!number(argv[++i], origin))
                return usage();
        } else if (std::strcmp(argv[i], "--fixed-metrics") == 0)
            fixed = true;
        else if (std::strcmp(argv[i], "--script") == 0 && more)
            script = argv[++i];
        else
            return usage();
    }
    if (dir.empty() || card.empty())
        return usage();
    char resolved[4096];
    // Makes the path absolute and checks that it exists, so the folder no longer depends on the
    // current one.
    if (!realpath(dir.c_str(), resolved)) {
        std::fprintf(stderr, "cardprobe: no folder %s\n", dir.c_str());
        return 2;
    }
    std::vector<QString> lines;
    if (!script.empty()) {
        // The whole script is read before any window exists, so a wrong file name ends the run
        // without opening a card.
        std::ifstream in(script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cardprobe: no script %s\n", script.c_str());
            return 2;
        }
        for (std::string l; std::getline(in, l);) {
            // Removes the carriage return that Windows line ends leave behind; it would otherwise
            // become part of the argument.
            while (!l.empty() && (l.back() == '\r' || l.back() == '\n'))
                l.pop_back();
            if (!l.empty() && l[0] != '#')
                lines.push_back(QString::fromUtf8(l.data(), static_cast<int>(l.size())));
        }
    }

    // Must be set before QApplication is constructed, which is when Qt chooses its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::init(argc, argv);
    QApplication app(argc, argv);
    FixedText text;
    if (fixed)
        useFixedMetrics(text);
    // Created before the folder is prepared, so that boxes raised while the tables are loaded are
    // caught and printed as well.
    ui::ScriptedMessageBoxes boxes(ui::ScriptedMessageBoxes::Unscripted::Record);
    Probe probe(boxes);

    prepareFolder(plat::toWindows(resolved));
    // Comes after prepareFolder(), which sets both values from the profile and would overwrite
    // them. Two digits and a divisor of 100 belong together.
    if (fixed) {
        kavora::globals().CurrencyDigits = 2;
        kavora::globals().CurrencyDivisor = 100;
    }
    kavora::globals().DataOrigin = origin;
    if (origin == kavora::kDataOriginTransfer)
        selectReceivedItems();
    // -1 means still running. The program's request to end is turned into a stored exit code, so
    // that main can print the remaining boxes and shut down in order.
    int ended = -1;
    kavora::services().endProcess = [&](int code) { ended = code; };
    kavora::installWindows();

    // Puts the start form at the bottom of the history and makes it current first, so that the
    // card opens as if it had been chosen from there.
    kavora::ClearCardHistory();
    kavora::PushCardHistory("StartForm");
    kavora::globals().CurrentCardName = "StartForm";
    kavora::SetCurrentCard(card);
    // The record is set before ShowCard(), so that the card opens on it and not on whatever record
    // was current before.
    kavora::cardData().CurrentRecordIndex = record;
    kavora::ShowCard(kavora::globals().CurrentCardName);
    QCoreApplication::processEvents();
    probe.printBoxes();
    // Failure shows in two ways, as a state flag or as no visible card window; either one ends the
    // run with 1.
    if (kavora::appState().CardOpenState == kavora::kCardOpenFailed || !shownCard()) {
        std::fprintf(stderr, "cardprobe: the card \"%s\" did not open\n", card.c_str());
        // The forms are destroyed here while app still exists, since widgets must not outlive the
        // QApplication.
        kavora::clearForms();
        return 1;
    }
    for (const QString& l : lines) {
        if (!probe.run(l)) {
            std::fprintf(stderr, "cardprobe: not a script line: %s\n", u8(l).c_str());
            kavora::clearForms();
            return 2;
        }
        // After a quit there is no window left to act on, so the remaining lines are not run.
        if (ended >= 0)
            break;
    }
    // Needed for a last line that ended in note(), which returns before its boxes are printed.
    probe.printBoxes();
    if (ended >= 0)
        std::printf("ended\n");
    std::fflush(stdout);
    // The stored function refers to the local variable ended, so it is removed before main
    // returns.
    kavora::services().endProcess = nullptr;
    kavora::clearForms();
    return 0;
}
