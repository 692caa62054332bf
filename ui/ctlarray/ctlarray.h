// A control array: elements share a name and differ by Index. Element 0 is
// the control the window was built with and serves as the template; load(i)
// makes element i from it (font, colours, size and place, alignment, caption
// or text, style, border and enabled state), invisible, next in the tab
// order after the element below it. Elements are named "<array>_<index>"
// (Command1_0, ComPortOptBtn_1) and carry the dynamic property "Index".
#pragma once

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>

namespace ui {

class VbCheckBox;
class VbCombo;
class VbLabel;
class VbLine;
class VbOptionButton;
class VbTextBox;

// Which array a control belongs to: its name and Index; a single control
// answers its objectName and -1.
struct ControlRef {
    QString name;
    int index = -1;
    bool operator==(const ControlRef&) const = default;
};
ControlRef controlOf(const QWidget* w);

namespace ctlarray {
// Names and marks an element.
void mark(QWidget* w, const QString& array, int index);
// The design properties an element takes from its template.
void copyDesign(const QWidget& from, QWidget& to);
void copyDesign(const QPushButton& from, QPushButton& to);
void copyDesign(const VbLabel& from, VbLabel& to);
void copyDesign(const VbLine& from, VbLine& to);
void copyDesign(const VbCheckBox& from, VbCheckBox& to);
void copyDesign(const VbOptionButton& from, VbOptionButton& to);
void copyDesign(const VbTextBox& from, VbTextBox& to);
void copyDesign(const VbCombo& from, VbCombo& to);
// Puts `w` in the tab order right after `before`.
void placeInTabOrder(QWidget* before, QWidget* w);
}  // namespace ctlarray

template <class W> class ControlArray {
public:
    // `element0` stays owned by its parent; it is named "<name>_0".
    ControlArray(QString name, W* element0) : name_(std::move(name))
    {
        if (element0) {
            ctlarray::mark(element0, name_, 0);
            elements_[0] = element0;
        }
    }

    const QString& name() const { return name_; }

    // Runs for element 0 at once and for every element loaded later: the
    // place where a window connects an element's events with its Index.
    void onEachElement(std::function<void(W&, int)> wire)
    {
        wire_ = std::move(wire);
        if (wire_)
            for (auto& [i, w] : elements_)
                if (w)
                    wire_(*w, i);
    }

    // Refused (nullptr) for an index below 1, one already loaded, or when
    // element 0 is gone.
    W* load(int index)
    {
        W* tpl = at(0);
        if (index < 1 || !tpl || at(index))
            return nullptr;
        auto* w = new W(tpl->parentWidget());
        ctlarray::copyDesign(*tpl, *w);
        ctlarray::mark(w, name_, index);
        w->setVisible(false);
        W* before = tpl;
        for (auto& [i, e] : elements_)
            if (i < index && e)
                before = e;
        ctlarray::placeInTabOrder(before, w);
        elements_[index] = w;
        if (wire_)
            wire_(*w, index);
        return w;
    }

    // Element 0 cannot be unloaded; false for one that is not loaded.
    bool unload(int index)
    {
        W* w = index >= 1 ? at(index) : nullptr;
        if (!w)
            return false;
        elements_.erase(index);
        w->hide();
        w->setObjectName(QString());
        w->deleteLater();  // an element may unload itself from its own handler
        return true;
    }

    W* operator[](int index) const { return at(index); }
    W* at(int index) const
    {
        auto it = elements_.find(index);
        return it == elements_.end() ? nullptr : it->second.data();
    }
    bool contains(int index) const { return at(index) != nullptr; }
    int count() const
    {
        int n = 0;
        for (auto& [i, w] : elements_)
            if (w)
                ++n;
        return n;
    }
    int lbound() const
    {
        for (auto& [i, w] : elements_)
            if (w)
                return i;
        return 0;
    }
    int ubound() const
    {
        for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
            if (it->second)
                return it->first;
        return 0;
    }
    // Index of an element of this array, -1 otherwise.
    int indexOf(const QWidget* w) const
    {
        for (auto& [i, e] : elements_)
            if (e && e.data() == w)
                return i;
        return -1;
    }

private:
    QString name_;
    std::map<int, QPointer<W>> elements_;
    std::function<void(W&, int)> wire_;
};

}  // namespace ui
