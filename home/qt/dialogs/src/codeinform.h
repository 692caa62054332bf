// CodeInForm: the character pad. Text1 holds the PC text, Grid1 row 1 the
// register's view of it, and one picture button per picture character of
// Code.ini inserts that character. OK writes the text into the control the
// pad was opened for.
#pragma once

#include <QPixmap>
#include <QString>
#include <memory>
#include <string>

#include "kavora/app.h"
#include "home/padmodel.h"

namespace ui {
class FlexGrid;
class VbTextBox;
}  // namespace ui

namespace home {

// The pad's picture of that name (":/pad/<NAME>", case ignored); a null
// pixmap when there is none.
QPixmap padPicture(const std::string& name);

class CodeInFormWindow : public kavora::CharacterPadWindow {
public:
    CodeInFormWindow();
    ~CodeInFormWindow() override;

    // The text model (tests read the four views through it).
    const PadModel* model() const { return model_.get(); }
    // 1 once the first activation has loaded the text.
    int padActivated() const { return PadActivated; }

protected:
    QWidget* createWidget() override;
    void onLoad() override;
    void onActivate() override;
    void onUnload() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void BuildPictureButtons();
    void InitPadText();
    void pictureClicked(QWidget* button);
    void ok();
    void cancel();
    void syncCaretFromText();
    void render();
    bool textKey(QEvent* e);

    std::unique_ptr<PadModel> model_;
    ui::VbTextBox* text1_ = nullptr;
    ui::FlexGrid* grid1_ = nullptr;
    int PadActivated = 0;
    std::uint64_t shownGrid_ = ~std::uint64_t(0);
    bool rendering_ = false;
};

}  // namespace home
