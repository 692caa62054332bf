/*
 * Walks a chain of wizard pages read from numbered ini sections and turns the path into one line
 * added to a command file. open() clears the state and builds screen 0; next() records the choice
 * in Steps and builds the following page, while back() drops a step and rebuilds the page before
 * it. StepTop is the index of the current step, and page holds what the window shows. Once next()
 * returns true, FinishWizard has MakeWizardCmdFile look up the command by the path's joined
 * SeqNos, then runs or saves the result.
 */
#include "wizard/wizard_model.h"

#include <cstdio>

#include "kv/text.h"
#include "kv/vb.h"
#include "plat/fs.h"
#include "program/shared_procs.h"

namespace comm {

namespace {
constexpr const char* kWizardComm = "Wizard comm Information";

// Positions count from 0 but the ini keys count from 1, so position 0 reads the key numbered 1.
std::string fileKey(int p) { return "Item" + twoDigits(p + 1) + "FileName"; }
}  // namespace

std::string WizardModel::sectionOf(int n)
{
    char buf[32];
    // Pads to three digits: 7 gives "Screen 007 Information". Even the longest int fits, as 7 + 11
    // + 12 characters and the terminator take 31 of the 32 bytes.
    std::snprintf(buf, sizeof buf, "Screen %03d Information", n);
    return buf;
}

// Returns false so that a caller can report and leave in one statement. Next stays disabled until
// a page builds completely, because next() tests nextEnabled first.
bool WizardModel::fail101()
{
    msg_.show(101, caption);
    page.nextEnabled = false;
    return false;
}

void WizardModel::clearSummary(int i)
{
    // Callers pass StepTop - 1, which is -1 on the first page and 10 on the twelfth step, one past
    // the last summary. Both ends therefore need the check.
    if (i >= 0 && i < kSummaries)
        summary[i].clear();
}

// Kind 0 wipes the path, the summaries and the widgets of all page kinds. Kinds 1 to 3 wipe only
// the widgets of that page kind and keep Steps, so BuildWizardPage can call this in the middle of
// a walk.
void WizardModel::ClearWizardPages(int kind)
{
    if (kind == 0) {
        PageKind = 0;
        StepTop = -1;
        for (auto& s : Steps)
            s.ScreenNo = s.ItemPos = -1;
        for (auto& s : summary)
            s.clear();
    }
    if (kind == 0 || kind == 1) {
        for (auto& m : page.msg[0])
            m.clear();
        for (auto& b : page.boxes) {
            b.caption.clear();
            b.text.clear();
            b.visible = false;
        }
    }
    if (kind == 0 || kind == 2) {
        for (auto& m : page.msg[1])
            m.clear();
        page.entries.clear();
    }
    if (kind == 0 || kind == 3) {
        for (auto& m : page.msg[2])
            m.clear();
        for (auto& o : page.options) {
            o.caption.clear();
            o.visible = false;
        }
    }
    // Dropped for every kind; BuildWizardPage sets it again from the step's ItemPos after the
    // items are read.
    page.selected = -1;
}

bool WizardModel::open()
{
    // Must come before the title is loaded: StepTop has to be -1 for screen 0 to land in step 0
    // and be checked as the first page.
    ClearWizardPages(0);
    const bool ok = LoadWizardTitle();
    ItemFileName.clear();
    fileStep_ = -1;
    return ok;
}

bool WizardModel::LoadWizardTitle()
{
    ItemFileName.clear();
    fileStep_ = -1;
    TerminalNo = 1;
    bool got = false;
    const std::string image = ini_.read(kWizardComm, "ImageFileName", "", 256, &got);
    if (!got)
        return fail101();
    picturePath = st_.inFolder("imagedat\\" + image);
    std::string error;
    // Without a loadPicture callback the picture is skipped and the wizard still opens.
    if (loadPicture && !loadPicture(picturePath, error)) {
        msg_.show(0, caption, error);
        return false;
    }
    const std::string title = ini_.read(kWizardComm, "Title", "Command Wizard", 256, &got);
    if (!got)
        return fail101();
    // Assigned only after the read succeeded, so the messages above still carry the earlier
    // caption.
    caption = title;
    return BuildWizardPage(0, false, true);
}

// Splits "caption,next,flag": "Send file,12,1" gives the caption "Send file", next 12 and flag 1.
// The cut is at the first and the last comma, so extra commas end up in the middle field. The
// outputs are written only after both numbers parse, so a failure leaves them untouched.
bool WizardModel::ParseItemText(std::string_view t, std::string& caption, std::int16_t& next, std::int16_t& flag,
                                Messages* msg, std::string_view title)
{
    const std::string trimmed = kv::rtrimBlanks(t);
    // A trailing comma, even with blanks after it, fails without a report of its own;
    // BuildWizardPage then shows message 101.
    if (!trimmed.empty() && trimmed.back() == ',')
        return false;
    const auto first = t.find(','), last = t.rfind(',');
    auto report = [&](const std::string& text) {
        if (msg)
            msg->show(0, title, text);
        return false;
    };
    if (first == std::string_view::npos)
        return report("Invalid procedure call or argument");
    // With a single comma, first equals last and the middle field is passed as empty text.
    auto n = vb::cint(t.substr(first + 1, last > first ? last - first - 1 : 0));
    if (!n)
        return report(vbErrorText(n.error()));
    auto f = vb::cint(t.substr(last + 1));
    if (!f)
        return report(vbErrorText(f.error()));
    caption = std::string(t.substr(0, first));
    next = *n;
    flag = *f;
    return true;
}

// Reads "kind,min,max": "0,1,255" gives a range from 1 to 255. A rule without a comma, or with
// nothing before it, gives all zeros, and a number that does not parse gives kind 1 with zeros. In
// both cases ranged() is false and nextText() makes no range check.
InputLimit WizardModel::ParseInputLimit(std::string_view rule)
{
    InputLimit r;
    const std::string s = kv::trimBlanks(rule);
    const auto c1 = s.find(',');
    if (c1 == std::string::npos || c1 == 0)
        return r;
    auto kind = vb::cint(std::string_view(s).substr(0, c1));
    if (!kind)
        return InputLimit{1, 0, 0};
    r.kind = *kind;
    // Only kind 0 carries a range; for other kinds the bounds stay 0.
    if (r.kind != 0)
        return r;
    const auto c2 = s.find(',', c1 + 1);
    if (c2 == std::string::npos)
        return r;
    auto mn = vb::clng(std::string_view(s).substr(c1 + 1, c2 - c1 - 1));
    if (!mn)
        return InputLimit{1, 0, 0};
    r.min = *mn;
    const std::string rest = s.substr(c2 + 1);
    // A maximum longer than ten characters is not parsed. max stays 0, which makes ranged() false.
    if (rest.size() > 10)
        return r;
    auto mx = vb::clng(rest);
    if (!mx)
        return InputLimit{1, 0, 0};
    r.max = *mx;
    return r;
}

// item counts from 1, so callers add 1 to their position. Unlike fail101(), a failure here leaves
// Next enabled, and seq keeps its old value.
bool WizardModel::ReadItemSeqNo(int n, int item, std::int16_t& seq)
{
    bool got = false;
    const std::string v = ini_.read(sectionOf(n), "ItemSeqNo" + twoDigits(item), "", 256, &got);
    if (!got) {
        msg_.show(101, caption);
        return false;
    }
    auto s = vb::cint(v);
    if (!s) {
        msg_.show(0, caption, vbErrorText(s.error()));
        return false;
    }
    seq = *s;
    return true;
}

// Reads one screen section into page. Going forward it adds a step whose position comes from
// DefaultPos; going back it reuses the step's stored ItemPos, so the user's earlier choice
// reappears. A failed build returns false with Next disabled, and page may then be partly filled.
bool WizardModel::BuildWizardPage(int n, bool shown, bool forward)
{
    // The flags belong to the page being built. Without the reset, a shorter page would inherit
    // flags of the previous one, so callers must read the flag they need before they build.
    ItemFileFlags.fill(0);
    const std::string section = sectionOf(n);
    bool got = false;
    std::int16_t head[3] = {0, 0, 0};
    static const char* const kHead[3] = {"ItemKind", "MsgLineCnt", "ItemCnt"};
    for (int i = 0; i < 3; ++i) {
        const std::string v = ini_.read(section, kHead[i], "", 256, &got);
        if (!got)
            return fail101();
        auto x = vb::cint(v);
        if (!x) {
            msg_.show(0, caption, vbErrorText(x.error()));
            page.nextEnabled = false;
            return false;
        }
        head[i] = *x;
    }
    std::string buttons[3];
    static const char* const kButtons[3] = {"CancelButton", "BackButton", "NextButton"};
    for (int i = 0; i < 3; ++i) {
        buttons[i] = ini_.read(section, kButtons[i], "", 256, &got);
        if (!got)
            return fail101();
    }
    const int kind = head[0], msgCnt = head[1], itemCnt = head[2];
    // The first page must be an option page: its Next leads to screen 1.
    if (kind < 1 || kind > 3 || (n == 0 && forward && StepTop < 0 && kind != 3))
        return fail101();
    // Reached only after the header numbers and button texts were read and the kind was checked,
    // so a failure above leaves the widget texts of the previous page in place.
    PageKind = kind;
    ClearWizardPages(kind);
    page.buttons[kind - 1] = {buttons[0], buttons[1], buttons[2]};

    // Each page kind has ten message lines. A larger count shows none of them instead of the first
    // ten.
    if (msgCnt <= 10)
        for (int k = 1; k <= msgCnt; ++k) {
            const std::string v = ini_.read(section, "MsgLine" + twoDigits(k), "", 256, &got);
            if (!got)
                return fail101();
            page.msg[kind - 1][k - 1] = v;
        }

    // The limits match the storage: five boxes, ten options, and one file flag for each list
    // entry. Past its limit a text or option page goes on without items, while a list page fails.
    const int limit = kind == 1 ? 5 : kind == 3 ? 10 : kMaxItems;
    if (itemCnt > limit && kind == 2)
        return fail101();  // more items than the file flags hold
    if (itemCnt <= limit)
        for (int k = 1; k <= itemCnt; ++k) {
            const std::string item = ini_.read(section, "Item" + twoDigits(k), "", 256, &got);
            if (!got)
                return fail101();
            std::string cap;
            std::int16_t nx = 0, flag = 0;
            if (!ParseItemText(item, cap, nx, flag, &msg_, caption))
                return fail101();
            ItemFileFlags[k - 1] = flag;
            if (kind == 1) {
                auto& b = page.boxes[k - 1];
                b.caption = cap;
                b.visible = true;
                // Each box overwrites the tag, so the last item decides where Next leads: items
                // with next 20 and 30 lead to 30.
                page.nextTag = std::to_string(nx);
                const std::string len = ini_.read(section, "ItemLen" + twoDigits(k), "", 256, &got);
                if (!got)
                    return fail101();
                auto l = vb::cint(len);
                // A negative length has to be refused because nextText() uses it as the character
                // count of a std::string.
                if (!l || *l < 0) {
                    msg_.show(0, caption, l ? "Invalid property value" : vbErrorText(l.error()));
                    page.nextEnabled = false;
                    return false;
                }
                b.maxLength = *l;
                const std::string rule = ini_.read(section, "ItemInpLimit" + twoDigits(k), "", 256, &got);
                if (!got)
                    return fail101();
                b.tag = rule;
                // This box is filled from TerminalNo, so a number entered earlier comes back when
                // the page is rebuilt. On a first visit with maxLength 6 it gets five zeros and a
                // 1, "000001".
                if (n == 112 && k == 1) {
                    const int width = b.maxLength > 1 ? b.maxLength - 1 : 0;
                    if (forward && TerminalNo == 1) {
                        b.text = std::string(width, '0') + "1";
                    } else {
                        std::string t = std::to_string(TerminalNo);
                        if (static_cast<int>(t.size()) < width)
                            t.insert(0, width - t.size(), '0');
                        b.text = t;
                    }
                }
            } else if (kind == 2) {
                // Entries are added in key order, so an entry's index is also its index in
                // ItemFileFlags.
                page.entries.push_back({cap, nx});
            } else {
                page.options[k - 1] = {true, cap, std::to_string(nx)};
            }
        }

    if (forward) {
        // With kSteps at 12 the last usable StepTop is 11, and a further forward step is refused
        // before the array is touched.
        if (StepTop + 1 >= kSteps)
            return fail101();  // deeper than the path holds
        ++StepTop;
        const std::string def = ini_.read(section, "DefaultPos", "", 256, &got);
        if (!got)
            return fail101();
        auto p = vb::cint(def);
        if (!p) {
            msg_.show(0, caption, vbErrorText(p.error()));
            page.nextEnabled = false;
            return false;
        }
        Steps[StepTop].ItemPos = *p;
        Steps[StepTop].ScreenNo = static_cast<std::int16_t>(n);
    }
    const int p = Steps[StepTop].ItemPos;
    // With three items the positions 0 to 2 are valid. A position of -1 means no choice, which
    // list and option pages accept but a text page does not, since its focus needs a box.
    if (p > itemCnt - 1 && !(kind == 3 && p == -1))
        return fail101();
    if (p < -1 || (p == -1 && kind == 1))
        return fail101();
    if (!shown)
        wantShow = true;

    page.focusIndex = p;
    if (kind == 1) {
        page.focus = WizardPage::Focus::Box;
    } else if (kind == 2) {
        page.selected = p;
        page.focus = WizardPage::Focus::List;
    } else if (p == -1) {
        // An option page without a preset choice puts the focus on Next and disables Back.
        page.focus = WizardPage::Focus::Next;
        page.backEnabled = false;
    } else {
        page.selected = p;
        page.backEnabled = true;
        page.focus = WizardPage::Focus::Option;
    }
    page.nextEnabled = true;
    return true;
}

// Offers the name stored for this item in a file dialog and returns the chosen path without its
// extension. A missing key, a cancelled dialog or a refused name gives an empty string.
std::string WizardModel::SelectItemFile(int n, int p)
{
    bool got = false;
    const std::string v = ini_.read(sectionOf(n), fileKey(p), "", 512, &got);
    if (!got) {
        msg_.show(101, caption);
        return {};
    }
    ui::FileDialogRequest req;
    req.flags = 0x0804;
    // Taken over once; a later change of allFilter has no effect on this model.
    if (dialogFilter_.empty())
        dialogFilter_ = allFilter;
    req.filter = dialogFilter_;
    const auto cut = v.rfind('\\');
    // A stored "C:\DATA\A.BIN" opens the dialog in "C:\DATA" with "A.BIN" filled in. Without a
    // backslash after the first character, the whole value is used as the file name.
    if (cut != std::string::npos && cut >= 1) {
        req.initialDir = v.substr(0, cut);
        req.fileName = v.substr(cut + 1);
    } else {
        req.fileName = v;
    }
    const ui::FileDialogResult r = dialogs_.show(req);
    if (r.path.empty())
        return {};
    // ";" would start another field of the command and a control character
    // another line: such a name cannot follow a command.
    if (r.path.find(';') != std::string::npos || hasControlChar(r.path)) {
        msg_.show(0, caption, "The file name must not contain \";\" or control characters: " + r.path);
        return {};
    }
    std::string out = r.path;
    const auto slash = out.rfind('\\');
    const auto dot = out.rfind('.');
    // Only a dot after the last backslash starts an extension: "C:\A\FILE.TXT" becomes
    // "C:\A\FILE", but "C:\A.B\FILE" stays whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        out.resize(dot);
    return out;
}

// Writes to the key that SelectItemFile reads, so this name becomes the proposal the next time the
// item is chosen.
bool WizardModel::SaveItemFileName(int n, int p)
{
    if (!ini_.write(sectionOf(n), fileKey(p), padRight(kv::trimBlanks(ItemFileName), 256))) {
        msg_.show(106, caption);
        return false;
    }
    return true;
}

bool WizardModel::chooseFile(int screen, int p)
{
    ItemFileName = SelectItemFile(screen, p);
    // Remembers the step of the choice so that back() can tell when the file no longer belongs to
    // the path. A cancelled dialog also forgets a file chosen earlier.
    fileStep_ = ItemFileName.empty() ? -1 : StepTop;
    return !ItemFileName.empty();
}

void WizardModel::afterBuild(bool built, int f)
{
    // f is the file flag of the page just left. The successful build has already moved StepTop on,
    // so that page is at StepTop - 1. If the build failed, the name is not stored.
    if (built && f == 1)
        SaveItemFileName(Steps[StepTop - 1].ScreenNo, Steps[StepTop - 1].ItemPos);
}

std::string WizardModel::commandKey() const
{
    std::string key;
    // Leaves out step 0, the opening page, and the current final page. With StepTop 3 and SeqNos 2
    // and 5 in steps 1 and 2 the key is "2_5".
    for (int i = 1; i <= StepTop - 1; ++i) {
        if (!key.empty())
            key += "_";
        key += std::to_string(Steps[i].SeqNo);
    }
    return key;
}

// False does not mean failure: it is also the result after moving on to another page. Only an
// option page can return true.
bool WizardModel::next()
{
    if (!page.nextEnabled || StepTop < 0)
        return false;
    switch (PageKind) {
    case 1: return nextText();
    case 2: return nextList();
    case 3: return nextOption();
    default: return false;
    }
}

bool WizardModel::nextText()
{
    if (StepTop + 1 >= kSteps)
        return fail101();
    const int screen = Steps[StepTop].ScreenNo;
    // Read now because BuildWizardPage resets the flags. A text page has one file flag that
    // counts, that of its first item.
    const int f = ItemFileFlags[0];
    clearSummary(StepTop - 1);
    Steps[StepTop].ItemPos = 0;
    if (f == 1 && !chooseFile(screen, 0))
        return false;
    std::string line;
    // Held back until all boxes pass, so a refusal on a later box leaves TerminalNo as it was.
    std::int32_t terminal = TerminalNo;
    for (int k = 0; k < 5 && page.boxes[k].visible; ++k) {
        auto& b = page.boxes[k];
        const InputLimit lim = ParseInputLimit(b.tag);
        // Keeps the user on this page: removes its summary, shows the message and points the focus
        // at the box that failed.
        auto refuse = [&](int number) {
            clearSummary(StepTop - 1);
            msg_.show(number, caption);
            page.focus = WizardPage::Focus::Box;
            page.focusIndex = k;
            return false;
        };
        if (kv::trimBlanks(b.text).empty())
            return refuse(102);
        const double v = vb::val(b.text);
        // Both bounds are allowed: under the rule "0,1,255" the value 255 passes and 256 gets
        // message 103.
        if (lim.ranged() && (v < lim.min || v > lim.max))
            return refuse(103);
        if (screen == 112) {
            // The header's terminal field takes a whole number only.
            std::int64_t t = 0;
            if (!parseInt(b.text, INT32_MIN, INT32_MAX, t))
                return refuse(103);
            terminal = static_cast<std::int32_t>(t);
        }
        // The format picture is one zero for each character of maxLength, so 7 in a box of length
        // 3 appears as "[007]" after the caption.
        line += kv::trimBlanks(b.caption) + " [" + vb::format(std::string_view(b.text), std::string(b.maxLength, '0')) +
                "] ";
    }
    TerminalNo = terminal;
    if (StepTop >= 1 && StepTop - 1 < kSummaries)
        summary[StepTop - 1] = line;
    Steps[StepTop].ItemPos = 0;
    // Must precede BuildWizardPage, which advances StepTop, since the number belongs to the page
    // being left. A text page uses the number of item 1 however many boxes it shows.
    if (!ReadItemSeqNo(screen, 1, Steps[StepTop].SeqNo))
        return false;
    auto nx = vb::cint(page.nextTag);
    if (!nx) {
        msg_.show(0, caption, vbErrorText(nx.error()));
        return false;
    }
    afterBuild(BuildWizardPage(*nx, true, true), f);
    return false;
}

bool WizardModel::nextList()
{
    const int p = page.selected;
    // Next does nothing while no entry is selected.
    if (p < 0 || p >= static_cast<int>(page.entries.size()))
        return false;
    if (StepTop + 1 >= kSteps)
        return fail101();
    const int screen = Steps[StepTop].ScreenNo;
    Steps[StepTop].ItemPos = static_cast<std::int16_t>(p);
    const int f = ItemFileFlags[p];
    if (f == 1 && !chooseFile(screen, p))
        return false;
    if (StepTop >= 1 && StepTop - 1 < kSummaries)
        summary[StepTop - 1] = page.entries[p].caption;
    if (!ReadItemSeqNo(screen, p + 1, Steps[StepTop].SeqNo))
        return false;
    // The target is passed by value, since the build may clear entries; p and f were copied
    // earlier because selected and the flags are reset too.
    afterBuild(BuildWizardPage(page.entries[p].next, true, true), f);
    return false;
}

bool WizardModel::nextOption()
{
    const int screen = Steps[StepTop].ScreenNo;
    // The opening page leads to screen 1 whatever is selected. It stores no SeqNo, which fits
    // commandKey() starting at step 1.
    if (screen == 0 && StepTop == 0) {
        BuildWizardPage(1, true, true);
        return false;
    }
    // A next screen of -1 in the first option marks the final page. The walk ends here, and
    // FinishWizard reads page.selected to decide between running and saving.
    if (page.options[0].tag == "-1")
        return true;
    const int k = page.selected;
    // The upper bound matches the ten option slots, and the visible test excludes slots this page
    // did not fill.
    if (k < 0 || k > 9 || !page.options[k].visible)
        return false;
    if (StepTop + 1 >= kSteps)
        return fail101();
    Steps[StepTop].ItemPos = static_cast<std::int16_t>(k);
    const int f = ItemFileFlags[k];
    if (f == 1 && !chooseFile(screen, k))
        return false;
    if (StepTop >= 1 && StepTop - 1 < kSummaries)
        summary[StepTop - 1] = page.options[k].caption;
    if (!ReadItemSeqNo(screen, k + 1, Steps[StepTop].SeqNo))
        return false;
    auto nx = vb::cint(page.options[k].tag);
    if (!nx)
        return false;
    afterBuild(BuildWizardPage(*nx, true, true), f);
    return false;
}

void WizardModel::back()
{
    if (StepTop <= 0)
        return;
    Steps[StepTop].ScreenNo = -1;
    Steps[StepTop].ItemPos = -1;
    // The summary of a step is at StepTop - 1, so it has to be cleared before StepTop goes down.
    clearSummary(StepTop - 1);
    --StepTop;
    // A file chosen on the page we return to belongs to a branch being redone.
    if (fileStep_ >= StepTop) {
        // A file chosen on step 3 survives going back from step 5 to 4 but is dropped on returning
        // to step 3.
        ItemFileName.clear();
        fileStep_ = -1;
    }
    BuildWizardPage(Steps[StepTop].ScreenNo, true, false);
}

void WizardModel::cancel() { st_.g_LoadedText.clear(); }

// ---- command file ----

std::string rewriteLastTransfer(std::string line)
{
    const auto at = line.find("/20-");
    // Only blanks may stand before the match: "  /20-01" becomes "  /21-01", while "A/20-01" is
    // left alone.
    if (at != std::string::npos && line.find_first_not_of(' ') == at)
        line.replace(at, 4, "/21-");
    return line;
}

// Leaves text unchanged when the file cannot be read. A text over 32000 bytes is reported, cut to
// that size and still counts as read.
bool ReadCmdFileText(std::string& text, const std::string& path, Messages& msg, std::string_view title)
{
    auto r = plat::readFile(path);
    if (!r) {
        msg.show(8, title);
        return false;
    }
    text = std::move(*r);
    if (text.size() > 32000) {
        msg.show(105, title);
        text.resize(32000);
    }
    return true;
}

// Builds two texts side by side: text, a reference to g_LoadedText for the editor, and file for
// the temporary file. The steps are to get the existing text, add a header if needed, rewrite the
// last transfer line, and append the command found under the path's key.
bool MakeWizardCmdFile(WizardModel& w, CommState& st, MeltrinIni& ini, Messages& msg, std::string_view title)
{
    deleteCmdTmp();
    std::string& text = st.g_LoadedText;
    const bool untitled = kv::trimBlanks(st.g_CommandLine).empty();
    // When a command file is open its content on disk is extended and replaces g_LoadedText;
    // otherwise g_LoadedText is used as it stands.
    if (!untitled) {
        text.clear();
        if (!ReadCmdFileText(text, st.g_CommandLine, msg, title))
            return false;
    }
    // What c:\cmd.tmp receives, apart from the text handed back to the
    // editor: a text too short to hold a header gets the built header alone.
    std::string file;
    if (kv::trimBlanks(text).size() < 7) {
        char term[16];
        // Terminal number 42 goes into the header as "000042".
        std::snprintf(term, sizeof term, "%06d", static_cast<int>(w.TerminalNo));
        auto header = MakeCmdHeaderLine(ini, st, term, title);
        if (!header) {
            msg.show(101, title);
            return false;
        }
        // Blanks alone are an empty text: nothing may stand before the header.
        if (kv::trimBlanks(text).empty())
            text.clear();
        file = *header + "\r\n";
        text += file;
    } else {
        // A text that already ends its last line gets no empty line after it,
        // which would make the file fail to run.
        file = text;
        if (file.size() < 2 || file.compare(file.size() - 2, 2, "\r\n") != 0)
            file += "\r\n";
    }
    // Lines end at CR LF; an empty rest after the last one is no line.
    if (text.find("\r\n") != std::string::npos) {
        std::vector<std::string> lines;
        std::size_t pos = 0;
        // "A", CR LF, "B", CR LF gives the two lines A and B, with or without the final CR LF.
        while (pos < text.size()) {
            const auto e = text.find("\r\n", pos);
            if (e == std::string::npos) {
                lines.push_back(text.substr(pos));
                break;
            }
            lines.push_back(text.substr(pos, e - pos));
            pos = e + 2;
        }
        // Searches from the end and stops at the first line with a slash, even if that line is no
        // "/20-" and stays as it is. Earlier lines are never rewritten. If no line has a slash,
        // text and file keep their contents.
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->find('/') != std::string::npos) {
                *it = rewriteLastTransfer(*it);
                text.clear();
                for (auto& l : lines)
                    text += l + "\r\n";
                file = text;
                break;
            }
    } else {
        text = rewriteLastTransfer(text);
        // A text without any CR LF is one single line, so it is rewritten as a whole.
        file = text + "\r\n";
    }
    bool got = false;
    const std::string value = ini.read("CmdFile Data Information", w.commandKey(), "", 256, &got);
    if (!got) {
        // When the path has no command, the temporary file is still written, with the header and
        // earlier lines but no new one.
        writeCmdTmp(file);
        msg.show(101, title);
        return false;
    }
    std::string upper = w.ItemFileName;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    // Only text needs this check, because file ends in CR LF on every way to this point. Without
    // it the command would join the last line.
    if (!text.empty() && (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0))
        text += "\r\n";
    // If no file was chosen on the path, upper is empty and the line is the ini value alone.
    const std::string line = value + upper + "\r\n";
    text += line;
    file += line;
    std::string reason;
    if (!writeCmdTmp(file, &reason)) {
        msg.show(0, title, reason.empty() ? "The command file cannot be written." : reason);
        return false;
    }
    return true;
}

// Builds the command file, then runs it if the first option is selected and otherwise saves it. On
// false the wizard is to stay open, as after a failed build, a cancelled dialog or a failed copy.
bool FinishWizard(WizardModel& w, CommState& st, MeltrinIni& ini, Messages& msg, ui::FileDialogService& dialogs,
                  const WizardFinish& f, bool* saved)
{
    if (saved)
        *saved = false;
    const std::string title = w.caption;
    if (!MakeWizardCmdFile(w, st, ini, msg, title))
        return false;
    if (w.page.selected == 0) {
        // The generated file is what runs, whatever the editor has open.
        st.g_CmdFilePath = CmdTmpPath();
        if (f.setEditorText)
            f.setEditorText(st.g_LoadedText);
        // Cleared only after the editor has received the text, which comes from this same string.
        st.g_LoadedText.clear();
        if (f.hideWizard)
            f.hideWizard();
        st.g_ModemMode = 0;
        // Comes last because the status window works on g_CmdFilePath, and the modem mode has to
        // be set by then.
        if (f.runStatus)
            f.runStatus();
        return true;
    }
    std::string target = kv::trimBlanks(st.g_CommandLine);
    std::string fileTitle;
    // An open command file is overwritten without a dialog; only an untitled text asks for a name.
    if (target.empty()) {
        ui::FileDialogRequest req;
        req.save = true;
        req.flags = 0x0806;
        req.filter = st.g_CommandFilter;
        const ui::FileDialogResult r = dialogs.show(req);
        if (r.path.empty())
            return false;
        target = r.path;
        fileTitle = r.title;
    }
    auto copy =
        f.copyFile ? f.copyFile : [](const std::string& s, const std::string& d) { return plat::copyFile(s, d, true); };
    // Copies the temporary file, not g_LoadedText, so the saved file is exactly what
    // MakeWizardCmdFile wrote.
    auto c = copy(CmdTmpPath(), target);
    if (!c) {
        msg.show(0, title,
                 "The file " + target + " cannot be written (error " + std::to_string(c.error()) +
                     "); it is unchanged.");
        return false;
    }
    // fileTitle is filled only by the save dialog, so the caption and g_CommandLine change only
    // when an untitled text gets its name.
    if (!fileTitle.empty()) {
        if (f.setEditorCaption)
            f.setEditorCaption(st.g_ExeTitle + " - " + fileTitle);
        st.g_CommandLine = target;
    }
    // Set only after a successful copy; the run branch leaves it false, since running stores
    // nothing in the user's file.
    if (saved)
        *saved = true;
    return true;
}

}  // namespace comm
