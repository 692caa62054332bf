// What every stand-in window shares: the log, the window bases and the
// installers of each area. Each area's file goes when its real windows land.
#pragma once

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "kavora/app.h"
#include "kavora/cardlist.h"
#include "vbcombo/vbcombo.h"

namespace kavora::standins {

// Records a stand-in event in standinLog().
void note(std::string line);

QWidget* newWindow(const char* name, QVBoxLayout** layout);
QPushButton* button(QWidget* w, QVBoxLayout* layout, const char* name, const char* caption);
void captionButton(QPushButton* b, std::string_view key);

template <class T> T* child(const ui::FormHost* f, const char* name)
{
    return f && f->widget() ? f->widget()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

inline std::string tagOf(const ui::FormHost& f) { return f.name().toStdString(); }

// The card lists are filled into a combo box through this.
class ComboListBox : public CardListBox {
public:
    explicit ComboListBox(ui::VbCombo* c) : c_(c) {}
    void addItem(std::string_view text) override;
    std::int32_t style() const override;
    void setText(std::string_view text) override;

private:
    ui::VbCombo* c_;
};

// The transfer and sales windows: the user's close asks before the program ends.
class MainWindowStandin : public ui::FormHost {
public:
    MainWindowStandin(const QString& name, bool confirmFromCode) : FormHost(name), confirmFromCode_(confirmFromCode) {}

protected:
    void onLoad() override;
    bool onQueryUnload(int mode) override;

private:
    bool confirmFromCode_;
};

// Card windows: closing one goes through the card checks, unloading ends the program.
template <class Base> class CardWindowStandin : public Base {
public:
    using Base::Base;

protected:
    bool onQueryUnload(int mode) override
    {
        note(tagOf(*this) + " QueryUnload " + std::to_string(mode));
        return CardWindowQueryUnload(mode);
    }
    void onUnload() override
    {
        note(tagOf(*this) + " Unload");
        EndApplication();
    }
};

// A small window that logs its Load and Unload; `build` fills it.
template <class Base = ui::FormHost> class SimpleStandinOf : public Base {
public:
    using Builder = std::function<void(QWidget*, QVBoxLayout*)>;
    using Hook = std::function<void(SimpleStandinOf&)>;
    SimpleStandinOf(const char* name, Builder build, Hook load = {}, Hook unload = {})
        : Base(QString::fromLatin1(name)), build_(std::move(build)), load_(std::move(load)), unload_(std::move(unload))
    {
    }

    // The window of the latest load (still there while its Unload runs).
    QPointer<QWidget> last_;

protected:
    QWidget* createWidget() override
    {
        QVBoxLayout* l = nullptr;
        QWidget* w = newWindow(this->name().toLatin1().constData(), &l);
        last_ = w;
        if (build_)
            build_(w, l);
        return w;
    }
    void onLoad() override
    {
        note(this->name().toStdString() + " Load");
        if (load_)
            load_(*this);
    }
    void onUnload() override
    {
        note(this->name().toStdString() + " Unload");
        if (unload_)
            unload_(*this);
    }

private:
    Builder build_;
    Hook load_, unload_;
};
using SimpleStandin = SimpleStandinOf<>;

// Buttons OK and Cancel that unload the window.
void addOkCancel(ui::FormHost& form, QWidget* w, QVBoxLayout* l);

// A window that only logs its Load and Unload and closes by OK or Cancel.
class OkCancelStandin : public SimpleStandin {
public:
    explicit OkCancelStandin(const char* name, Hook load = {})
        : SimpleStandin(
              name, [this](QWidget* w, QVBoxLayout* l) { addOkCancel(*this, w, l); }, std::move(load))
    {
    }
};

// Each fills only the slots of its area that are still empty.
void installHomeStandins(Forms& f);
void installDialogStandins(Forms& f);

}  // namespace kavora::standins
