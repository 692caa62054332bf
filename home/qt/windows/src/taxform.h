// The tax card "TAX Table": a fixed window over the tax card's logic.
#pragma once

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "formhost/formhost.h"
#include "keys/keys.h"

class QTimer;
class QPushButton;
class QWidget;

namespace ui {
class FlexGrid;
class VbCombo;
class VbTextBox;
}

namespace home {
class TaxCard;
}

namespace home {

class TaxFormWindow : public ui::FormHost {
    Q_OBJECT
public:
    TaxFormWindow();
    ~TaxFormWindow() override;

    // F2 Apply, F3/F6 Prev, F5 Next; deferred while an entry control has the
    // focus until its leave handler has checked the entry.
    void ShortCutKeyDown(QWidget* activeControl, int keyCode, bool focusCheck);
    TaxCard* logic() const { return card_.get(); }
    // The controls in design order, each with its Tag (the linking step,
    // the layout and the tax printout walk them).
    const std::vector<QWidget*>& controls() const { return controls_; }
    QTimer* timer() const { return timer_; }
    int pendingShortcutKey() const { return pendingKey_; }
    // The temporary all-RAM data file deleted.
    void DeleteTempDat();

protected:
    QWidget* createWidget() override;
    void onLoad() override;
    bool onQueryUnload(int mode) override;
    void onUnload() override;
    void onActivate() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Adapters;
    void linkDisplayItems();
    void BuildTaxLayout();
    void setupGridColumns();
    void SetMenuCaptions();
    bool saveQuestion(const char* caption);
    void applyClick();
    void homeClick();
    void prevClick();
    void nextClick();
    void command5Click();
    void runPending(QWidget* leaving);
    // The cell editor's leave; false when its entry was refused and stays.
    bool editorLeave();
    // Runs a leave of the editor still queued; false: no other cell's edit may begin.
    bool editorLeftFirst();
    void afterEntryLeave(QWidget* box, int result);
    void editCut();
    void editCopy();
    void editPaste();
    void CheckActiveTextBox();
    void setEditMenu(bool cut, bool copy, bool paste);
    QWidget* control(const char* name) const;

    std::unique_ptr<Adapters> adapters_;
    std::unique_ptr<TaxCard> card_;
    std::vector<QWidget*> controls_;
    ui::KeyHandlers preview_;
    QTimer* timer_ = nullptr;
    ui::FlexGrid* grid_ = nullptr;
    ui::VbTextBox *rate_ = nullptr, *cycle_ = nullptr, *editor_ = nullptr, *breakPoint_ = nullptr, *rate2_ = nullptr;
    ui::VbCombo *tableNo_ = nullptr, *calcType_ = nullptr, *itemCombo_ = nullptr;
    QPushButton *apply_ = nullptr, *home_ = nullptr, *prev_ = nullptr, *next_ = nullptr, *nego_ = nullptr,
                *fixTax_ = nullptr;
    int pendingKey_ = 0;
    QPointer<QWidget> pendingFrom_;  // the control the pending key was pressed in
    bool loadFailed_ = false;
};

}  // namespace home
