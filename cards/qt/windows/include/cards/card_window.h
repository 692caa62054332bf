// The card editor window Template: one class for both instances. Its record
// logic is cards::CardEditor; this is the frame that builds the designed
// controls, the menus and the four buttons, keeps the collection and opens
// cards. The card's own controls are made by CardLayout, the list page is
// CardListPage, the entry controls CardEntries and the menu bar CardMenus.
#pragma once

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cards/editor.h"
#include "cards/layout.h"
#include "kavora/app.h"
#include "cards/card_collection.h"
#include "cards/card_entries.h"
#include "cards/card_layout.h"
#include "cards/card_list_page.h"
#include "cards/card_menus.h"
#include "keys/keys.h"

namespace cards {

class CardWindow : public kavora::TemplateWindow {
    Q_OBJECT
public:
    // Both instances are given the same card: the one the program has open.
    CardWindow(int instance, kavora::CardData& card);
    ~CardWindow() override;

    int instanceNo() const override { return no_; }
    void setCreCommandTag(const std::string& tag) override;
    void pressCreCommand() override;

    cards::CardEditor& editor() { return *editor_; }
    QWidget* client() const { return client_; }
    CardListPage& listPage() { return *listPage_; }
    CardEntries& entries() { return *entries_; }
    CardMenus& menus() { return *menus_; }

    // The collection (CardCollection): designed controls first, generated ones appended.
    using Entry = CardCollection::Entry;
    const std::vector<Entry>& collection() const { return controls_.entries(); }
    int designedCount() const { return controls_.designedCount(); }
    QWidget* widgetAt(int index) const { return controls_.widgetAt(index); }
    QWidget* widgetNamed(const QString& name, int element = -1) const { return controls_.widgetNamed(name, element); }
    QAction* menuEntry(const QString& name) const { return controls_.menuEntry(name); }
    QMenu* menu(const QString& name) const { return controls_.menu(name); }
    cards::EditorControl* find(std::string_view name, std::int32_t element) { return controls_.find(name, element); }

    // Operations other windows and the key handling call.
    void ShortCutKeyDown(QWidget* active, int keyCode, bool focusCheck);
    void OpenCard();
    // The temporary all-RAM data file deleted.
    void DeleteTempDat();
    const cards::SizeLimits& sizeLimits() const { return limits_; }
    // Button clicks.
    void applyClick();
    void nextClick();
    // Shows another card (the other instance) at a record.
    void openCardAtRecord(std::string_view card, std::int32_t record);

protected:
    QWidget* createWidget() override;
    void onLoad() override;
    bool onQueryUnload(int mode) override;
    void onUnload() override;
    void onActivate() override;
    void releaseWidget(QWidget* w) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    class EditorLink;
    void creCommandClick();
    void buildCardLayout();

    int no_;
    CardCollection controls_;
    std::unique_ptr<EditorLink> link_;
    std::unique_ptr<cards::CardEditor> editor_;
    std::unique_ptr<CardLayout> layout_;
    std::unique_ptr<CardListPage> listPage_;
    std::unique_ptr<CardEntries> entries_;
    std::unique_ptr<CardMenus> menus_;
    QPointer<QWidget> window_;
    // The frame of the last unloaded window, kept for the next load (its
    // contents go as they would with the frame).
    QPointer<QWidget> parked_;
    QRect freshGeometry_;
    QWidget* client_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    cards::SizeLimits limits_;
    ui::KeyHandlers preview_;
    std::function<void()> entryLeft_;
};

}  // namespace cards
