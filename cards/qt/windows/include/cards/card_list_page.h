// The list page of a list card: the page row above the list grid (page
// buttons, code box, range label), the refill of the grid with the records of
// a page, the code boxes that jump to a code's page and the grid's events.
#pragma once

#include <QObject>
#include <QPushButton>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cards/editor.h"
#include "cards/pages.h"
#include "ctlarray/ctlarray.h"
#include "flexgrid/flexgrid.h"
#include "cards/card_collection.h"
#include "cards/card_layout.h"
#include "vbtextbox/vbtextbox.h"

namespace cards {

class CardListPage : public QObject {
    Q_OBJECT
public:
    // entryLeft runs when the focus leaves a code box (a function key put
    // aside meanwhile is pressed then).
    CardListPage(CardCollection& controls, CardLayout& layout, cards::CardEditor& editor, cards::EditorWindow& window,
                 std::function<void()> entryLeft);

    // The page buttons (element 0 next, 1 previous); the window builds them.
    std::unique_ptr<ui::ControlArray<QPushButton>> PLUPageButtom, RecPageButtom;

    // Called by the layout builder once the controls exist.
    void setupListCard();
    void InitCodePage();
    void InitRecordPage();
    void ArrangePageRow();
    void SetCodeRangeLabel();
    void SyncGridNoChangeTopRow();
    void SyncGridChangeTopRow();
    void SetGridLook(bool enabled);
    void AlignPageGrid(int element);
    void pageButtonClick(bool codePage, int index);
    void codeBoxEnter(bool codePage);
    void gridDblClick(int element);
    void wireGrid(ui::FlexGrid* g);
    void wireCodeBox(ui::VbTextBox* box, bool codePage);

    // The record number of the last list-card Copy of this window; 0 after a build.
    std::int32_t CopiedRecordNo = 0;
    // True while a code box has the focus.
    bool CodeBoxFocused = false;

private:
    void initPage(cards::PageKind kind);
    void refillListGrid(bool codePage);
    // The grid refilled with the page just turned to, and the range label.
    void showTurnedPage(bool codePage, ui::FlexGrid* g);
    void walkToCode(ui::FlexGrid* g, const std::string& text, int lastRow, bool beepPastEnd);
    ui::FlexGrid* listGrid() const;

    CardCollection& controls_;
    CardLayout& layout_;
    cards::CardEditor& editor_;
    cards::EditorWindow& window_;
    std::function<void()> entryLeft_;
};

}  // namespace cards
