// A combo box with the runtime's semantics: ListIndex -1 means no entry,
// AddItem never selects, Click fires on every ListIndex change (the program's
// own changes too), KeyDown runs before the selection moves and KeyPress may
// change or swallow the character.
#pragma once

#include <QComboBox>
#include <QString>

#include "keys/keys.h"

namespace ui {

class VbCombo : public QComboBox {
    Q_OBJECT
public:
    // Style 0 drop-down combo (editable), 1 simple combo (editable), 2 drop-down list.
    explicit VbCombo(QWidget* parent = nullptr, int style = 2);

    int style() const { return style_; }
    void setStyle(int style);

    int listIndex() const { return index_; }
    void setListIndex(int index);  // -1..count-1; anything else is refused (returns false)
    bool trySetListIndex(int index);
    int listCount() const { return count(); }
    QString list(int index) const { return itemText(index); }

    void addItemAt(const QString& text, int index = -1);  // AddItem; -1 appends
    void addItemCp1252(std::string_view text, int index = -1);
    bool removeItemAt(int index);
    void clearList();

    QString text() const;  // the edit text, or the selected entry's text
    void setText(const QString& text);

    QString tag;
    KeyHandlers keys;

signals:
    void click();
    void change();  // the edit text was typed
    void gotFocus();
    void lostFocus();
    void dropDown();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showPopup() override;

private:
    void syncFromQt(int qtIndex);
    int style_ = 2;
    int index_ = -1;
    bool internal_ = false;
};

}  // namespace ui
