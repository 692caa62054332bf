// The card window's collection: the designed controls first (buttons, single
// controls and array templates, then the menu entries), the generated ones
// appended; and each entry as the record logic sees a control.
#pragma once

#include <QAction>
#include <QMenu>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "cards/editor.h"

namespace cards {

class CardCollection {
public:
    struct Entry {
        QString name;
        int element = -1;  // -1: a single control or menu entry
        QObject* object = nullptr;
    };

    CardCollection();
    ~CardCollection();

    void add(const QString& name, int element, QObject* object);
    // A menu of the bar and an entry of a menu, findable by name.
    void addMenu(QMenu* menu);
    void addAction(QAction* action);
    // A reload builds the window's contents afresh: nothing of the old ones is kept.
    void clear();
    // What has been added so far is the designed part.
    void markDesigned() { designed_ = static_cast<int>(entries_.size()); }
    // Back to the designed part (the generated controls are gone).
    void dropGenerated();

    const std::vector<Entry>& entries() const { return entries_; }
    int designedCount() const { return designed_; }
    // The entry's widget (nullptr for a menu entry).
    QWidget* widgetAt(int index) const;
    QWidget* widgetNamed(const QString& name, int element = -1) const;
    QAction* menuEntry(const QString& name) const;
    QMenu* menu(const QString& name) const;

    // The entries as cards::EditorWindow hands them to the record logic.
    std::int32_t controlCount() const { return static_cast<std::int32_t>(entries_.size()); }
    cards::EditorControl* control(std::int32_t index);
    cards::EditorControl* find(std::string_view name, std::int32_t element);

private:
    class Control;
    std::vector<Entry> entries_;
    int designed_ = 0;
    std::vector<std::unique_ptr<Control>> adaptors_;
    std::map<QString, QMenu*> menus_;
    std::map<QString, QAction*> actions_;
};

}  // namespace cards
