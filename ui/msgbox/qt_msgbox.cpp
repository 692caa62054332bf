/*
 * Turns two cp1252 texts and a style number into a modal QMessageBox, and the way it closed back
 * into a result number. Each button carries its result as a dynamic property, set while the box is
 * built and read after it has run, so nothing has to map Qt's buttons back to results.
 */
#include "msgbox/qt_msgbox.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include "cursor/cursor.h"
#include "placement/placement.h"
#include "plaintext/plaintext.h"

namespace ui {
namespace {
const char* kResult = "vbResult";

QPushButton* addButton(QMessageBox* box, QMessageBox::StandardButton which, int result)
{
    QPushButton* b = box->addButton(which);
    b->setProperty(kResult, result);
    return b;
}
}  // namespace

QMessageBox* makeMessageBox(std::string_view text, std::string_view caption, int style, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(fromCp1252(text));
    box->setWindowTitle(fromCp1252(caption));
    switch (msgIcon(style)) {
    case vbCritical: box->setIcon(QMessageBox::Critical); break;
    case vbQuestion: box->setIcon(QMessageBox::Question); break;
    case vbExclamation: box->setIcon(QMessageBox::Warning); break;
    case vbInformation: box->setIcon(QMessageBox::Information); break;
    default: box->setIcon(QMessageBox::NoIcon); break;
    }
    std::vector<QPushButton*> buttons;
    QPushButton* cancel = nullptr;
    switch (msgButtons(style)) {
    case vbOKCancel:
        // A braced list is evaluated left to right, so the buttons are added in the order the
        // vector holds them; the default index below counts in that order.
        buttons = {addButton(box, QMessageBox::Ok, vbOK), cancel = addButton(box, QMessageBox::Cancel, vbCancel)};
        break;
    case vbYesNoCancel:
        buttons = {addButton(box, QMessageBox::Yes, vbYes), addButton(box, QMessageBox::No, vbNo),
                   cancel = addButton(box, QMessageBox::Cancel, vbCancel)};
        break;
    case vbYesNo: buttons = {addButton(box, QMessageBox::Yes, vbYes), addButton(box, QMessageBox::No, vbNo)}; break;
    // A button set not named above also ends here, with a single OK.
    default:
        buttons = {addButton(box, QMessageBox::Ok, vbOK)};
        cancel = buttons[0];  // Esc acknowledges a message
        break;
    }
    // An index past the last button falls back to the first: 2 on a Yes/No box selects Yes. A
    // negative index becomes a huge one in this cast and ends there too.
    std::size_t def = static_cast<std::size_t>(msgDefaultIndex(style));
    box->setDefaultButton(buttons[def < buttons.size() ? def : 0]);
    // A short text under a long title: the box is as wide as its title needs.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(titleWidthPixels(*box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // Esc and the close box answer Cancel only where there is one; a Yes/No
    // question must be answered.
    if (cancel) {
        box->setEscapeButton(cancel);
    } else {
        box->setEscapeButton(static_cast<QAbstractButton*>(nullptr));
        box->setWindowFlag(Qt::WindowCloseButtonHint, false);
    }
    return box;
}

int messageBoxResult(QMessageBox* box)
{
    QAbstractButton* b = box->clickedButton();
    if (b)
        return b->property(kResult).toInt();
    QAbstractButton* esc = box->escapeButton();
    return esc ? esc->property(kResult).toInt() : vbCancel;
}

int QtMessageBoxService::show(std::string_view text, std::string_view caption, int style)
{
    QMessageBox* box = makeMessageBox(text, caption, style, QApplication::activeWindow());
    // The pointer is an arrow while the user reads the box, even in a busy step.
    bool busy = BusyCursor::active();
    // Override cursors form a stack, so this push needs exactly one restore. The flag was read
    // before exec() and decides both, which keeps them paired even if the busy state changes while
    // the box runs.
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    if (aboutToShow)
        aboutToShow(box);
    box->exec();
    int result = messageBoxResult(box);
    if (busy)
        QGuiApplication::restoreOverrideCursor();
    // Deleted only after the result is read, since the buttons and their properties go with the
    // box.
    delete box;
    return result;
}

}  // namespace ui
