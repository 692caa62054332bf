/*
 * Keeps an ordered list of the window's named controls and menu entries, and wraps an entry in a
 * short-lived adaptor when the record logic asks for it. Entries are appended in call order, and
 * markDesigned fixes the boundary that dropGenerated later cuts back to, so the designed ones must
 * all be added before it. A lookup gives either the Qt object itself or, through find and control,
 * an EditorControl that exchanges text as cp1252. Only the adaptors are owned here; the Qt objects
 * are held by plain pointer.
 */
#include "cards/card_collection.h"

#include <algorithm>

#include <QPointer>
#include <QPushButton>

#include "form/form.h"
#include "plaintext/plaintext.h"
#include "vbcombo/vbcombo.h"
#include "vblabel/vblabel.h"
#include "vbtextbox/vbtextbox.h"

namespace cards {

using namespace kavora;

// The text, list and enable methods cast o_ to the type they need and otherwise fall back to an
// empty text, 0, -1 or no action. The QPointer turns null when its object is deleted, so these
// calls on a removed control take the same fallback.
class CardCollection::Control : public cards::EditorControl {
public:
    Control(QString name, int element, QObject* o) : name_(std::move(name)), element_(element), o_(o) {}
    std::string name() const override { return ui::toCp1252(name_); }
    std::int32_t element() const override { return element_; }
    std::string tag() const override { return ui::form::tagOf(o_); }
    std::string text() const override
    {
        if (auto* t = qobject_cast<ui::VbTextBox*>(o_))
            return t->textCp1252();
        if (auto* c = qobject_cast<ui::VbCombo*>(o_))
            return ui::toCp1252(c->text());
        if (auto* l = qobject_cast<ui::VbLabel*>(o_))
            return l->captionCp1252();
        if (auto* b = qobject_cast<QPushButton*>(o_))
            return ui::toCp1252(b->text());
        return {};
    }
    void setText(std::string_view text) override
    {
        if (auto* t = qobject_cast<ui::VbTextBox*>(o_))
            t->setTextCp1252(text);
        else if (auto* c = qobject_cast<ui::VbCombo*>(o_))
            c->setText(ui::fromCp1252(text));
        else if (auto* l = qobject_cast<ui::VbLabel*>(o_))
            setCaption(l, text);
        else if (auto* b = qobject_cast<QPushButton*>(o_))
            b->setText(ui::fromCp1252(text));
    }
    // A field's caption given a second line (why its box is greyed) grows
    // down to show it, and goes back to its planned height after.
    static void setCaption(ui::VbLabel* l, std::string_view text)
    {
        l->setCaptionCp1252(text);
        if (l->autoSize())
            return;
        const char* planned = "plannedHeight";
        // The height is recorded once, at the first caption set here, and stays the base. With a
        // base of 17, a caption needing 30 makes the label 30 high, and a later one needing 15
        // brings it back to 17.
        if (!l->property(planned).isValid())
            l->setProperty(planned, l->height());
        const int base = l->property(planned).toInt();
        l->resize(l->width(), std::max(base, l->heightForWidth(l->width())));
    }
    bool isCombo() const override { return combo() != nullptr; }
    std::int32_t style() const override { return combo() ? combo()->style() : 0; }
    void clearList() override
    {
        if (auto* c = combo())
            c->clearList();
    }
    void addItem(std::string_view text, std::int32_t index) override
    {
        if (auto* c = combo())
            c->addItemCp1252(text, index);
    }
    void removeItem(std::int32_t index) override
    {
        if (auto* c = combo())
            c->removeItemAt(index);
    }
    std::int32_t listCount() const override { return combo() ? combo()->listCount() : 0; }
    std::string itemText(std::int32_t index) const override
    {
        return combo() ? ui::toCp1252(combo()->list(index)) : "";
    }
    std::int32_t listIndex() const override { return combo() ? combo()->listIndex() : -1; }
    void setListIndex(std::int32_t index) override
    {
        if (auto* c = combo())
            c->setListIndex(index);
    }
    bool isTextBox() const override { return qobject_cast<ui::VbTextBox*>(o_) != nullptr; }
    void setMaxLength(std::int32_t n) override
    {
        if (auto* t = qobject_cast<ui::VbTextBox*>(o_))
            t->setVbMaxLength(n);
    }
    void setEnabled(bool on) override
    {
        if (auto* w = qobject_cast<QWidget*>(o_))
            w->setEnabled(on);
    }

private:
    ui::VbCombo* combo() const { return qobject_cast<ui::VbCombo*>(o_); }
    QString name_;
    int element_;
    QPointer<QObject> o_;
};

CardCollection::CardCollection() = default;

// Defined here, where Control is a complete type, because deleting the unique_ptr elements of
// adaptors_ needs it.
CardCollection::~CardCollection() = default;

void CardCollection::add(const QString& name, int element, QObject* object)
{
    entries_.push_back(Entry{name, element, object});
}

// The menu is listed as its menuAction, so menuEntry finds it too. Its object name is the key and
// must be set before this call.
void CardCollection::addMenu(QMenu* menu)
{
    menus_[menu->objectName()] = menu;
    actions_[menu->objectName()] = menu->menuAction();
    add(menu->objectName(), -1, menu->menuAction());
}

void CardCollection::addAction(QAction* action)
{
    actions_[action->objectName()] = action;
    add(action->objectName(), -1, action);
}

// designed_ is not reset, so markDesigned has to run again once the new designed controls are
// added.
void CardCollection::clear()
{
    entries_.clear();
    adaptors_.clear();
    menus_.clear();
    actions_.clear();
}

void CardCollection::dropGenerated()
{
    // The adaptors go as well, since some may wrap dropped controls. An EditorControl pointer
    // obtained earlier is dead after this, even one for a designed control.
    entries_.resize(static_cast<std::size_t>(designed_));
    adaptors_.clear();
}

QWidget* CardCollection::widgetAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return nullptr;
    return qobject_cast<QWidget*>(entries_[static_cast<std::size_t>(index)].object);
}

QWidget* CardCollection::widgetNamed(const QString& name, int element) const
{
    for (const auto& e : entries_)
        if (e.name == name && e.element == element)
            return qobject_cast<QWidget*>(e.object);
    return nullptr;
}

QAction* CardCollection::menuEntry(const QString& name) const
{
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* CardCollection::menu(const QString& name) const
{
    auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

cards::EditorControl* CardCollection::control(std::int32_t index)
{
    if (index < 0 || index >= controlCount())
        return nullptr;
    const Entry& e = entries_[static_cast<std::size_t>(index)];
    adaptors_.push_back(std::make_unique<Control>(e.name, e.element, e.object));
    // Callers get a bare pointer, so old adaptors are trimmed in blocks: the 257th push deletes
    // the oldest 128 and leaves 129. A pointer therefore outlasts at least the next 128 calls of
    // control or find, but must not be kept for longer.
    if (adaptors_.size() > 256)
        adaptors_.erase(adaptors_.begin(), adaptors_.begin() + 128);
    return adaptors_.back().get();
}

cards::EditorControl* CardCollection::find(std::string_view name, std::int32_t element)
{
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == ui::fromCp1252(name) && entries_[i].element == element)
            return control(static_cast<std::int32_t>(i));
    return nullptr;
}

}  // namespace cards
