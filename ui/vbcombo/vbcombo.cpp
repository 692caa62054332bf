/*
 * Keeps its own selected index in index_ beside Qt's current index, so that Qt's automatic
 * selections can be undone. User choices arrive through syncFromQt, program choices through
 * trySetListIndex, and both raise click. List edits move index_ along and push it back to Qt
 * without click. While internal_ is set, the slots ignore the signals that such updates cause.
 */
#include "vbcombo/vbcombo.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "plaintext/plaintext.h"

namespace ui {

VbCombo::VbCombo(QWidget* parent, int style) : QComboBox(parent)
{
    setStyle(style);
    // Enter in the edit field would otherwise add the typed text to the list.
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::currentIndexChanged, this, &VbCombo::syncFromQt);
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (!internal_)
            emit change();
    });
}

void VbCombo::setStyle(int style)
{
    style_ = style;
    setEditable(style != 2);
}

void VbCombo::syncFromQt(int qtIndex)
{
    if (internal_ || qtIndex == index_)
        return;
    index_ = qtIndex;
    emit click();
}

bool VbCombo::trySetListIndex(int index)
{
    if (index < -1 || index >= count())
        return false;
    if (index == index_)
        return true;
    index_ = index;
    internal_ = true;
    setCurrentIndex(index);
    internal_ = false;
    // Raised with internal_ cleared, so signals caused by the handler's own changes are not
    // swallowed.
    emit click();
    return true;
}

void VbCombo::setListIndex(int index) { trySetListIndex(index); }

void VbCombo::addItemAt(const QString& text, int index)
{
    if (index < 0 || index > count())
        index = count();
    // Saved because setCurrentIndex(-1) below empties the edit field.
    QString edit = isEditable() ? currentText() : QString();
    internal_ = true;
    insertItem(index, text);
    // Qt selects the first entry of an empty list; the runtime does not, and
    // an insertion before the selected entry moves it.
    int want = index_ >= 0 && index <= index_ ? index_ + 1 : index_;
    // With entry 2 selected, inserting at 1 or 2 gives 3, inserting at 3 leaves 2.
    index_ = want;
    setCurrentIndex(want);
    if (isEditable() && want < 0)
        setEditText(edit);
    internal_ = false;
}

void VbCombo::addItemCp1252(std::string_view text, int index) { addItemAt(fromCp1252(text), index); }

bool VbCombo::removeItemAt(int index)
{
    if (index < 0 || index >= count())
        return false;
    internal_ = true;
    removeItem(index);
    if (index == index_)
        index_ = -1;
    else if (index < index_)
        --index_;
    // Overrides the neighbour Qt picks when the selected entry goes. With entry 3 selected,
    // removing 1 gives 2 and removing 3 gives -1, without click.
    setCurrentIndex(index_);
    internal_ = false;
    return true;
}

void VbCombo::clearList()
{
    internal_ = true;
    clear();
    index_ = -1;
    setCurrentIndex(-1);
    internal_ = false;
}

QString VbCombo::text() const
{
    if (isEditable())
        return currentText();
    return index_ >= 0 ? itemText(index_) : QString();
}

void VbCombo::setText(const QString& t)
{
    if (isEditable()) {
        // Raises change if the text differs; index_ stays as it was.
        setEditText(t);
        return;
    }
    // A drop-down list takes only one of its entries.
    int i = findText(t, Qt::MatchFixedString);
    // The match ignores case; without one the selection stays.
    if (i >= 0)
        setListIndex(i);
}

void VbCombo::keyPressEvent(QKeyEvent* e)
{
    dispatchKey(keys, e, [this](QKeyEvent* ev) { QComboBox::keyPressEvent(ev); });
}

void VbCombo::keyReleaseEvent(QKeyEvent* e)
{
    dispatchKeyUp(keys, e, [this](QKeyEvent* ev) { QComboBox::keyReleaseEvent(ev); });
}

void VbCombo::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    emit gotFocus();
}

void VbCombo::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    // Opening the own list is no loss of focus.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    // The handler runs once the new control has the focus, as the runtime does.
    QTimer::singleShot(0, this, [this] { emit lostFocus(); });
}

void VbCombo::showPopup()
{
    // Raised first, so a handler can fill the list before it opens.
    emit dropDown();
    QComboBox::showPopup();
}

}  // namespace ui
