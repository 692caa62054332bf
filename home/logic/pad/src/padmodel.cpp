/*
 * Keeps the pad's PC text, register codes, length digits and grid cells in step through every
 * edit. An insertion turns a code or button tag into a token, lets EditGrid make the cell and
 * advance col_, then has InsertPcText and InsertEcrChar update the strings from the new col_. That
 * order matters: the grid step needs the old text1_, the text step the new col_. A deletion
 * likewise changes the grid first and then calls removeAt for the strings.
 */
#include "home/padmodel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kavora/codetable.h"
#include "msgbox/msgbox.h"

namespace home {

using namespace kavora;

namespace {

constexpr std::int32_t kMarkLength = 3;  // "[I]" and "[S]"

bool isPictureToken(const std::string& token) { return token.compare(0, 3, "[I]") == 0; }

// A token is a three-character mark, one length digit and the rest: "[S]1A" has length 1 and rest
// "A". A token without the digit has length 0.
std::int32_t tokenLength(const std::string& token)
{
    return token.size() > std::size_t(kMarkLength) ? token[kMarkLength] - '0' : 0;
}

std::string tokenRest(const std::string& token)
{
    return token.size() > std::size_t(kMarkLength + 1) ? token.substr(kMarkLength + 1) : std::string();
}

}  // namespace

PadModel::PadModel(Metrics metrics) : metrics_(std::move(metrics)) { Reset(); }

void PadModel::Reset()
{
    text1_.clear();
    selStart_ = selLength_ = 0;
    maxLength_ = 0;
    ecrText_.clear();
    lengthDigits_.clear();
    pcTextCopy_.clear();
    // The grid never has fewer than two cells: the fixed column 0 and column 1, which stays blank
    // while the pad is empty.
    cells_.assign(2, PadCell{});
    cells_[0].width = 1;
    col_ = 0;
    lastXchgIndex_ = 0;
    // Counted up rather than cleared, so a view that remembers the last version notices the reset.
    ++gridVersion_;
}

void PadModel::SetTextCaret(std::int32_t selStart, std::int32_t selLength)
{
    const std::int32_t len = std::int32_t(text1_.size());
    selStart_ = std::clamp(selStart, 0, len);
    selLength_ = std::clamp(selLength, 0, len - selStart_);
    // The grid caret follows Text1's caret whatever moved it (arrows, Home,
    // End, a drag): both count the characters before the caret.
    col_ = std::min(selStart_, Cols() - 1);
}

// --- tokens ---

std::string PadModel::CodeToPadText(std::int32_t code)
{
    const CodeTables& t = codeTables();
    for (const XchgCodeEntry& e : t.XchgCodeTable) {
        if (e.CharSet != 1 || e.EcrCode != code)
            continue;
        if (e.PictureFlag != 0)
            return "[I]1" + e.PictureName;
        // Only codes 0 to 255 have a place in the translation table; others keep their own low
        // byte.
        const int pc = code >= 0 && code < 256 ? t.XchgTableToPc[std::size_t(code)] : code;
        return std::string("[S]1") + char(pc & 0xFF);
    }
    return {};
}

std::int32_t PadModel::FindXchgIndex(std::int32_t code)
{
    // The entry that gave the token: the first of length 1 with that code.
    const auto& table = codeTables().XchgCodeTable;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].CharSet == 1 && table[i].EcrCode == code)
            return std::int32_t(i);
    // Also the index of the first entry, so the result alone does not tell a miss from a match
    // there.
    return 0;
}

// Splits at the first space: "[I]1name 132" gives token "[I]1name", length 1 and code 132. It also
// sets lastXchgIndex_, which InsertPcText needs for a picture, so it must run first.
PadModel::ButtonTag PadModel::ParseButtonTag(const std::string& tag)
{
    ButtonTag b;
    const auto p = tag.find(' ');
    if (p == std::string::npos)
        return b;
    b.token = tag.substr(0, p);
    std::size_t i = p;
    while (i < tag.size() && tag[i] == ' ')
        ++i;
    b.code = std::atoi(tag.c_str() + i);
    lastXchgIndex_ = FindXchgIndex(b.code);
    b.length = tokenLength(b.token);
    return b;
}

// --- loading ---

void PadModel::LoadPadText(const std::string& padText)
{
    std::string s = padText.size() >= 2 ? padText.substr(1, padText.size() - 2) : std::string();
    s = HexToText(s);
    // Taken before the trailing spaces go, so they count as room to type: ten bytes ending in four
    // spaces load six characters and leave space for four.
    maxLength_ = std::int32_t(s.size());
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    LoadEcrText(s);
    EditGrid(0);
    selStart_ = std::int32_t(text1_.size());
    selLength_ = 0;
    // An empty pad still has two columns, so Cols() - 1 would put the caret at 1 instead of 0.
    col_ = ecrText_.empty() ? 0 : Cols() - 1;
}

void PadModel::LoadEcrText(const std::string& text)
{
    // Loading ends at the first NUL. The characters go in at the current caret without a check
    // against maxLength_, so the pad should be reset beforehand.
    const std::string s = text.substr(0, text.find('\0'));
    for (std::size_t i = 0; i < s.size();)
        i += std::size_t(InsertCode(static_cast<unsigned char>(s[i])));
}

bool PadModel::IsPadFull()
{
    // Counts register codes. After Reset the limit is 0, so the pad is full until LoadPadText sets
    // one.
    if (std::int32_t(ecrText_.size()) >= maxLength_) {
        ui::beep();
        return true;
    }
    return false;
}

std::int32_t PadModel::InsertCode(std::int32_t code)
{
    const std::string token = CodeToPadText(code);
    std::int32_t length = 1;
    if (!token.empty()) {
        length = tokenLength(token);
        EditGrid(isPictureToken(token) ? 1 : 2, tokenRest(token));
        lastXchgIndex_ = FindXchgIndex(code);
    } else {
        // A code without a table entry is shown as its own byte and counts as length 1.
        EditGrid(2, std::string(1, char(code & 0xFF)));
    }
    InsertPcText(code, length, token);
    return length;
}

// --- the grid ---

void PadModel::EditGrid(int mode, const std::string& text)
{
    // Mode 0 moves the caret to the start, 1 inserts a picture and 2 a text cell, 3 deletes the
    // cell before the caret and 4 the one after it.
    switch (mode) {
    case 0: col_ = 0; break;
    case 1:
    case 2:
        InsertGridColumn(col_);
        col_ += 1;
        SetGridCell(mode == 1, col_, text);
        break;
    case 3: DeleteGridColumn(col_); break;
    case 4:
        if (col_ == 0) {
            DeleteGridColumn(1);
            col_ = 0;
        } else {
            // DeleteGridColumn moves col_ even when the column is out of range, as it is with the
            // caret at the end, so the old value is put back.
            const std::int32_t keep = col_;
            DeleteGridColumn(col_ + 1);
            col_ = keep;
        }
        break;
    default: break;
    }
}

void PadModel::InsertGridColumn(std::int32_t col)
{
    if (col_ == 0 && text1_.empty() && Cols() == 2)
        return;  // the empty pad's column 1 takes the character
    ++gridVersion_;
    if (col_ != 0 && col_ == Cols() - 1) {
        cells_.push_back(PadCell{});
        return;
    }
    // Later cells move one column right, their pictures with them.
    cells_.insert(cells_.begin() + (col + 1), PadCell{});
    col_ = col;
}

void PadModel::DeleteGridColumn(std::int32_t col)
{
    // The cell of the character before the caret has the same number as the caret, so after a
    // removal the caret is col - 1.
    col_ = col;
    if (col <= 0 || col >= Cols())
        return;
    ++gridVersion_;
    if (col == Cols() - 1) {
        if (Cols() > 2) {
            cells_.pop_back();
            col_ = col - 1;
        } else {
            // The last remaining character is blanked, not removed, to keep the two-column
            // minimum.
            cells_[1] = PadCell{};
            col_ = 0;
        }
        return;
    }
    cells_.erase(cells_.begin() + col);
    col_ = col - 1;
}

void PadModel::SetGridCell(bool picture, std::int32_t col, const std::string& text)
{
    if (col <= 0 || col >= Cols())
        return;
    ++gridVersion_;
    PadCell& c = cells_[std::size_t(col)];
    c.picture = picture;
    c.text = text;
    if (picture) {
        c.width = metrics_.pictureWidth;
    } else {
        const double w =
            text.empty() || !metrics_.charWidth ? 0 : metrics_.charWidth(static_cast<unsigned char>(text[0]));
        // Four pixels plus one and a quarter character widths: at 15 twips a pixel, a character of
        // 120 twips gives 60 + 150 = 210.
        c.width = std::int32_t(std::nearbyint(4.0 * metrics_.twipsPerPixel + 1.25 * w));
    }
}

// --- the text views ---

void PadModel::InsertPcText(std::int32_t code, std::int32_t length, const std::string& token)
{
    std::string s;
    if (isPictureToken(token)) {
        const auto& table = codeTables().XchgCodeTable;
        const int pc = std::size_t(lastXchgIndex_) < table.size() ? table[std::size_t(lastXchgIndex_)].PcCode : code;
        s.assign(std::size_t(std::max(length, 0)), char(pc & 0xFF));
    } else if (!token.empty()) {
        s = tokenRest(token);
    } else {
        s.assign(1, char(code & 0xFF));
    }
    // selStart_ is still the caret from before the insertion. With "AC" and the caret at 1, "B"
    // goes in at 1, and selStart_ then follows col_ to 2.
    const std::size_t n = std::min(std::size_t(selStart_), text1_.size());
    text1_.insert(n, s);
    selLength_ = 0;
    selStart_ = col_ == Cols() - 1 ? std::int32_t(text1_.size()) : col_;
    InsertEcrChar(code, length);
}

void PadModel::InsertEcrChar(std::int32_t code, std::int32_t length)
{
    // col_ already stands behind the new character, so its index in the strings is one less.
    const std::size_t p = std::size_t(std::max(col_ - 1, 0));
    ecrText_.insert(std::min(p, ecrText_.size()), 1, char(code & 0xFF));
    pcTextCopy_ = text1_;
    lengthDigits_.insert(std::min(p, lengthDigits_.size()), 1, char('0' + length));
}

void PadModel::removeAt(std::int32_t pos)
{
    // pos counts from 0; every register character here is one PC character.
    const std::size_t p = std::size_t(pos);
    const std::size_t n = p < lengthDigits_.size() ? std::size_t(std::max(lengthDigits_[p] - '0', 1)) : 1;
    pcTextCopy_ = text1_;
    if (p < ecrText_.size())
        ecrText_.erase(p, n);
    if (p < pcTextCopy_.size())
        pcTextCopy_.erase(p, n);
    if (p < lengthDigits_.size())
        lengthDigits_.erase(p, 1);
    text1_ = pcTextCopy_;
}

void PadModel::caretAfterEdit(std::int32_t pos)
{
    selStart_ = std::clamp(pos, 0, std::int32_t(text1_.size()));
    selLength_ = 0;
}

void PadModel::DeleteSelection()
{
    const std::int32_t start = selStart_, count = selLength_;
    // Goes from the last character to the first so that the positions still to be deleted stay
    // valid. In "ABCD" with start 1 and count 2, C goes first, then B, leaving "AD" with the caret
    // at 1.
    for (std::int32_t i = start + count; i >= start + 1; --i) {
        col_ = std::min(i, Cols() - 1);
        EditGrid(3);
        removeAt(i - 1);
    }
    col_ = std::min(start, Cols() - 1);
    caretAfterEdit(start);
}

// --- the handlers ---

bool PadModel::KeyPress(std::int32_t k)
{
    if (k == 8) {
        // Any selection goes from every view; without one the character
        // before the caret goes; at the start nothing happens.
        if (selLength_ > 0) {
            DeleteSelection();
        } else if (col_ >= 1) {
            // Saved because EditGrid(3) moves col_ back. In "ABC" with the caret at 2, cell 2 and
            // string index 1 go, and the caret ends at 1.
            const std::int32_t c = col_;
            EditGrid(3);
            removeAt(c - 1);
            caretAfterEdit(col_);
        }
        return true;
    }
    if (k == 13)
        return true;
    if (selLength_ > 0)
        DeleteSelection();  // typing replaces the selection
    // Checked after the selection has gone, so a full pad still lets typing replace selected
    // characters.
    if (IsPadFull())
        return true;
    InsertCode(k & 0xFF);
    return true;
}

bool PadModel::KeyDown(std::int32_t keyCode, std::int32_t shift)
{
    switch (keyCode) {
    case 46:  // Delete
        if (selLength_ > 0) {
            DeleteSelection();
        } else if (selStart_ < std::int32_t(text1_.size())) {
            // With c characters before the caret, the one after it has index c in the strings but
            // column c + 1 in the grid.
            const std::int32_t c = col_;
            EditGrid(4);
            removeAt(c);
            caretAfterEdit(col_);
        }
        return true;
    case 37:
    case 38:
        if (col_ > 0)
            --col_;
        return false;  // the text box moves its own caret
    case 39:
    case 40:
        // The test for text keeps the caret at 0 in an empty pad, whose blank column 1 would
        // otherwise let it move.
        if (col_ < Cols() - 1 && !text1_.empty())
            ++col_;
        return false;
    case 121: return (shift & 1) != 0;  // Shift+F10 opens no menu
    default: return false;
    }
}

void PadModel::Click()
{
    // Keeps the caret from standing beyond the last register character before the grid caret is
    // set from it.
    if (selStart_ > std::int32_t(ecrText_.size()))
        selStart_ = std::int32_t(ecrText_.size());
    col_ = std::min(selStart_, Cols() - 1);
}

void PadModel::PictureButton(const std::string& tag)
{
    if (selLength_ > 0)
        DeleteSelection();
    if (IsPadFull())
        return;
    // Parsed only once there is room, so a press on a full pad leaves lastXchgIndex_ as it was.
    const ButtonTag b = ParseButtonTag(tag);
    EditGrid(isPictureToken(b.token) ? 1 : 2, tokenRest(b.token));
    InsertPcText(b.code, b.length, b.token);
}

}  // namespace home
