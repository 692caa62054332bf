// The character pad's text: the PC text of Text1 (cp1252 bytes) with its
// caret and selection, row 1 of Grid1 (one cell per register character: a
// text or a picture, with its width), EcrText (the register codes) and
// LengthDigits (one digit per register character). Every edit keeps the
// four in step. Register characters come from the code-exchange table of
// Code.ini (codeTables()).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace home {

struct PadCell {
    bool picture = false;
    std::string text;          // the PC character shown, or the picture's name
    std::int32_t width = 160;  // twips
    bool operator==(const PadCell&) const = default;
};

class PadModel {
public:
    struct Metrics {
        // Width in twips of one cp1252 character in the window's font.
        std::function<double(unsigned char)> charWidth;
        std::int32_t twipsPerPixel = 15;
        std::int32_t pictureWidth = 285;  // the picture holder: every picture cell
    };

    explicit PadModel(Metrics metrics);

    // --- the views ---
    const std::string& Text1() const { return text1_; }
    std::int32_t SelStart() const { return selStart_; }
    std::int32_t SelLength() const { return selLength_; }
    std::int32_t MaxLength() const { return maxLength_; }
    const std::string& EcrText() const { return ecrText_; }
    const std::string& LengthDigits() const { return lengthDigits_; }
    const std::string& PcTextCopy() const { return pcTextCopy_; }
    // Grid: Cols columns, column 0 the invisible fixed one; Col the caret
    // (characters before it).
    std::int32_t Col() const { return col_; }
    std::int32_t Cols() const { return std::int32_t(cells_.size()); }
    const PadCell& Cell(std::int32_t c) const { return cells_.at(std::size_t(c)); }
    std::int32_t LastXchgIndex() const { return lastXchgIndex_; }
    // Bumped by every change of the grid, so a view redraws only when needed.
    std::uint64_t GridVersion() const { return gridVersion_; }

    // --- the window tells the model about Text1 ---
    // The caret and selection of Text1 as the user left them; the grid
    // caret follows the caret.
    void SetTextCaret(std::int32_t selStart, std::int32_t selLength);

    // --- tokens and the code-exchange table ---
    static std::string CodeToPadText(std::int32_t code);
    static std::int32_t FindXchgIndex(std::int32_t code);
    struct ButtonTag {
        std::int32_t code = 0, length = 0;
        std::string token;
    };
    ButtonTag ParseButtonTag(const std::string& tag);

    // --- operations ---
    void Reset();  // the empty pad of every load
    // The text handed in (PadText: quote, hex pairs, quote).
    void LoadPadText(const std::string& padText);
    void LoadEcrText(const std::string& text);
    bool IsPadFull();  // beeps when full
    std::int32_t InsertCode(std::int32_t code);
    void EditGrid(int mode, const std::string& text = {});
    void InsertGridColumn(std::int32_t col);
    void DeleteGridColumn(std::int32_t col);
    void SetGridCell(bool picture, std::int32_t col, const std::string& text);
    void InsertPcText(std::int32_t code, std::int32_t length, const std::string& token);
    void InsertEcrChar(std::int32_t code, std::int32_t length);
    void DeleteSelection();

    // --- the handlers of Text1 and of a picture button; true: the key is
    // consumed (the text box must not act on it) ---
    bool KeyPress(std::int32_t keyAscii);
    bool KeyDown(std::int32_t keyCode, std::int32_t shift);
    void Click();
    void PictureButton(const std::string& tag);

private:
    void removeAt(std::int32_t pos);  // one register character from every view but the grid
    void caretAfterEdit(std::int32_t pos);

    Metrics metrics_;
    std::string text1_;
    std::int32_t selStart_ = 0, selLength_ = 0, maxLength_ = 0;
    std::string ecrText_, lengthDigits_, pcTextCopy_;
    std::vector<PadCell> cells_;
    std::int32_t col_ = 0;
    std::int32_t lastXchgIndex_ = 0;
    std::uint64_t gridVersion_ = 0;
};

}  // namespace home
