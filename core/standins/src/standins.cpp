/*
 * Puts simple Qt windows into the slots of forms() and records what happens to them, so the core's
 * window handling can run against them. installStandins has to run first; it creates the form
 * objects, while the widgets are built later by createWidget and filled in onLoad. Most events go
 * through note, which writes to the log and to standinLog. The windows work together through
 * shared state: Globals holds the current card, and AppState holds the loaded flags and the toggle
 * that decides which of the two editor instances takes the next card.
 */
#include "kavora/standins.h"

#include <QCheckBox>
#include <QPointer>
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "kavora/app.h"
#include "kavora/cardlist.h"
#include "kavora/kavoraini.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "msgbox/qt_msgbox.h"
#include "nopaste/nopaste.h"
#include "plaintext/plaintext.h"
#include "vbcombo/vbcombo.h"

namespace kavora {

// The list is created on the first call and handed out by reference, so a caller can also empty it
// between steps.
std::vector<std::string>& standinLog()
{
    static std::vector<std::string> log;
    return log;
}

namespace {

void note(std::string line)
{
    // logLine has to come first: after the move on the next line the text can no longer be relied
    // on.
    logLine(line);
    standinLog().push_back(std::move(line));
}

// The widget has no parent, so it is a top-level window and the caller takes it over. The layout
// belongs to the widget and is handed out through the second argument for adding controls.
QWidget* newWindow(const char* name, QVBoxLayout** layout)
{
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    *layout = new QVBoxLayout(w);
    return w;
}

QPushButton* button(QWidget* w, QVBoxLayout* layout, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), w);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    return b;
}

// Null when there is no form, its widget is not built, or no descendant has both this type and
// this object name. Code that may run before loading has to test the result; onLoad counts on the
// controls made by createWidget.
template <class T>
T* child(const ui::FormHost* f, const char* name)
{
    return f && f->widget() ? f->widget()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// b must not be null. The text already on the button is passed along with the key, as cp1252
// bytes, so the button needs its built-in caption before this call.
void captionButton(QPushButton* b, std::string_view key)
{
    std::string current = ui::toCp1252(b->text());
    ui::setButtonText(b, ButtonCaptionText(key, current));
}

// The card lists are filled into a combo box through this.
class ComboListBox : public CardListBox {
public:
    // Only borrows the combo, which must not be null and must outlive the adapter; callers keep
    // the adapter as a local for one fill.
    explicit ComboListBox(ui::VbCombo* c) : c_(c) {}
    void addItem(std::string_view text) override { c_->addItemCp1252(text); }
    std::int32_t style() const override { return c_->style(); }
    void setText(std::string_view text) override { c_->setText(ui::fromCp1252(text)); }

private:
    ui::VbCombo* c_;
};

// CardWindowStandin derives from a template parameter, so a bare name() there would not be looked
// up in the base. Passing the form as a FormHost makes the name reachable.
std::string tagOf(const ui::FormHost& f)
{
    return f.name().toStdString();
}

// The transfer and sales windows: the user's close asks before the program ends.
class MainWindowStandin : public ui::FormHost {
public:
    MainWindowStandin(const QString& name, bool confirmFromCode) : FormHost(name), confirmFromCode_(confirmFromCode) {}

protected:
    void onLoad() override
    {
        note(tagOf(*this) + " Load");
        RestoreScreenPointer();
        DeleteTempFiles();
    }
    bool onQueryUnload(int mode) override
    {
        note(tagOf(*this) + " QueryUnload " + std::to_string(mode));
        // CloseBox asks in both windows, FromCode only where confirmFromCode_ is set, and other
        // modes pass without a question. A FromCode unload therefore goes straight through for
        // OpenForm but asks for SalesForm.
        if (mode != CloseBox && !(confirmFromCode_ && mode == FromCode))
            return true;
        if (!ConfirmExit())
            return false;
        appState().ExitOnUnload = true;
        return true;
    }

private:
    bool confirmFromCode_;
};

// Card windows: closing one goes through the card checks, unloading ends the program.
template <class Base>
class CardWindowStandin : public Base {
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

// --- transfer window ---
class OpenFormStandin : public MainWindowStandin {
public:
    OpenFormStandin() : MainWindowStandin(QStringLiteral("OpenForm"), false) {}

protected:
    QWidget* createWidget() override
    {
        QVBoxLayout* l = nullptr;
        QWidget* w = newWindow("OpenForm", &l);
        ui::setCaption(w, WindowTitleText());
        auto* label = new QLabel(w);
        ui::setPlainText(label, "Transfer window (stand-in). Program folder: " + globals().ProgramDir);
        l->addWidget(label);
        QPushButton* home = button(w, l, "cmdHomeCard", "Home card");
        QObject::connect(home, &QPushButton::clicked, this, [this] {
            note("OpenForm Home card");
            // The current card is set before StartForm is shown, so code run by show already finds
            // the right name. SwapUnload comes last, after the other window was told to show;
            // without a StartForm it is still called.
            globals().CurrentCardName = "StartForm";
            if (forms().StartForm)
                forms().StartForm->show();
            SwapUnload(this);
        });
        return w;
    }
    void onUnload() override
    {
        note("OpenForm Unload");
        EndApplication();
    }
};

// --- sales window ---
constexpr const char* kSalesChecks[] = {"chkX1Transaction", "chkX2Transaction", "chkX1Clerk", "chkX2Clerk",
                                        "chkX1Hourly",      "chkX1Dept",        "chkX2Dept",  "chkX1PLU",
                                        "chkX2PLU",         "chkX2DailyNet"};

class SalesFormStandin : public MainWindowStandin {
public:
    SalesFormStandin() : MainWindowStandin(QStringLiteral("SalesForm"), true) {}

protected:
    QWidget* createWidget() override
    {
        QVBoxLayout* l = nullptr;
        QWidget* w = newWindow("SalesForm", &l);
        ui::setCaption(w, WindowTitleText());
        for (const char* name : kSalesChecks) {
            auto* c = new QCheckBox(QString::fromLatin1(name), w);
            c->setObjectName(QString::fromLatin1(name));
            c->setChecked(true);
            l->addWidget(c);
        }
        return w;
    }
    void onUnload() override
    {
        // Held until the end of the function, so it also covers EndApplication.
        ui::BusyCursor busy;
        note("SalesForm Unload");
        EndApplication();
    }
};

// --- Home card ---
class StartFormStandin : public CardWindowStandin<HomeWindow> {
public:
    StartFormStandin() : CardWindowStandin(QStringLiteral("StartForm")) {}

    int combo2ListCount() const override
    {
        auto* c = child<ui::VbCombo>(this, "Combo2");
        return c ? c->listCount() : 0;
    }
    void setCombo2ListIndex(int index) override
    {
        if (auto* c = child<ui::VbCombo>(this, "Combo2"))
            c->setListIndex(index);
    }

protected:
    QWidget* createWidget() override
    {
        QVBoxLayout* l = nullptr;
        QWidget* w = newWindow("StartForm", &l);
        ui::setCaption(w, WindowTitleText());
        auto* combo = new ui::VbCombo(w, 2);
        combo->setObjectName(QStringLiteral("Combo2"));
        l->addWidget(combo);
        QObject::connect(combo, &ui::VbCombo::click, this, [combo] {
            // Drops clicks until StartFormLoaded is set, which onLoad does after filling the list.
            // If the flag was 0 before the load, a selection made by the fill leaves no log line.
            if (appState().StartFormLoaded == 0)
                return;
            note("StartForm Combo2 Click " + ui::toCp1252(combo->text()));
        });
        QPushButton* go = button(w, l, "Command4", "Go");
        QObject::connect(go, &QPushButton::clicked, this, [this, go] { goClick(go); });
        return w;
    }
    void onLoad() override
    {
        note("StartForm Load");
        AppState& s = appState();
        // With both flags at 0, the next editor load takes the last branch of
        // TemplateStandin::onLoad and counts as the first one.
        s.Template1Loaded = s.Template2Loaded = 0;
        const CardLists& c = cardLists();
        ComboListBox list(child<ui::VbCombo>(this, "Combo2"));
        FillDataTypeList(list, c.CardList, c.CardListCount, c.CardGroup2Count);
        s.StartFormLoaded = 1;
    }

private:
    void goClick(QPushButton* go)
    {
        ui::BusyCursor busy;
        Globals& g = globals();
        g.CurrentCardName = "StartForm";
        ClearCardHistory();
        PushCardHistory("StartForm");
        std::string title;
        const CardLists& c = cardLists();
        if (go->property("Tag").toString() == QStringLiteral("Goto SRV")) {
            // An index outside the list leaves the title empty instead of reading past the end:
            // with 3 cards, 2 gives the last title, while -1 and 3 give none.
            if (c.SrvCardIndex >= 0 && static_cast<std::size_t>(c.SrvCardIndex) < c.CardList.size())
                title = c.CardList[static_cast<std::size_t>(c.SrvCardIndex)].Title;
        } else if (auto* combo = child<ui::VbCombo>(this, "Combo2")) {
            title = ui::toCp1252(combo->text());
        }
        note("StartForm Go " + title);
        std::string name = CardNameFromTitle(title);
        SetCurrentCard(name);
        // Card and record have to be in place before ShowCard, which gets the name from the
        // globals as SetCurrentCard left it.
        appState().CurrentRecordIndex = 1;
        ShowCard(g.CurrentCardName);
    }
};

// --- tax card ---
class TaxFormStandin : public CardWindowStandin<ui::FormHost> {
public:
    TaxFormStandin() : CardWindowStandin(QStringLiteral("TaxForm")) {}

protected:
    QWidget* createWidget() override
    {
        QVBoxLayout* l = nullptr;
        QWidget* w = newWindow("TaxForm", &l);
        ui::setCaption(w, WindowTitleText());
        auto* combo = new ui::VbCombo(w, 2);
        combo->setObjectName(QStringLiteral("ItemCombo"));
        l->addWidget(combo);
        return w;
    }
    void onLoad() override
    {
        note("TaxForm Load");
        auto* combo = child<ui::VbCombo>(this, "ItemCombo");
        // Emptied first, or a reload of the same widget would add the items again behind the old
        // ones.
        combo->clearList();
        ComboListBox list(combo);
        RebuildCardItems(list);
        appState().TaxFormLoaded = 1;
    }
};

// --- card editor ---
class TemplateStandin : public CardWindowStandin<TemplateWindow> {
public:
    explicit TemplateStandin(int no)
        : CardWindowStandin(QStringLiteral("Template%1").arg(no)), no_(no)
    {
    }
    int instanceNo() const override { return no_; }
    // The tag is kept as a property of the button, so it is gone when the widget is; before
    // loading the call has no effect.
    void setCreCommandTag(const std::string& tag) override
    {
        if (auto* b = child<QPushButton>(this, "CreCommand"))
            b->setProperty("Tag", ui::fromCp1252(tag));
    }
    // Set the tag before calling this: with an empty one creClick only hides the button again.
    void pressCreCommand() override
    {
        auto* b = child<QPushButton>(this, "CreCommand");
        if (!b)
            return;
        b->setVisible(true);
        creClick(b);
    }

protected:
    QWidget* createWidget() override
    {
        QVBoxLayout* l = nullptr;
        QWidget* w = newWindow(no_ == 1 ? "Template1" : "Template2", &l);
        auto* label = new QLabel(w);
        label->setObjectName(QStringLiteral("CardLabel"));
        l->addWidget(label);
        auto* items = new ui::VbCombo(w, 2);
        items->setObjectName(QStringLiteral("ItemCombo"));
        l->addWidget(items);
        QPushButton* apply = button(w, l, "Command1", "Apply");
        QPushButton* home = button(w, l, "Command2", "Home");
        QPushButton* prev = button(w, l, "Command3", "<<");
        QPushButton* next = button(w, l, "Command4", ">>");
        QPushButton* cre = button(w, l, "CreCommand", "Create");
        cre->setVisible(false);
        apply->setEnabled(false);   // no data behind the stand-in
        QObject::connect(home, &QPushButton::clicked, this, [this] { homeClick(); });
        QObject::connect(prev, &QPushButton::clicked, this, [this] { prevClick(); });
        QObject::connect(next, &QPushButton::clicked, this, [this] { nextClick(); });
        QObject::connect(cre, &QPushButton::clicked, this, [this, cre] { creClick(cre); });
        return w;
    }
    void onLoad() override
    {
        note(name().toStdString() + " Load");
        QWidget* w = widget();
        ui::setCaption(w, WindowTitleText());
        captionButton(child<QPushButton>(this, "Command1"), "Apply");
        captionButton(child<QPushButton>(this, "Command4"), "Next");
        captionButton(child<QPushButton>(this, "Command3"), "Prev");
        captionButton(child<QPushButton>(this, "Command2"), "Home");
        AppState& s = appState();
        s.FirstActivation = 1;
        Forms& f = forms();
        // With both instances loaded, a card opens here only if a tag is already waiting on the
        // button. Otherwise the load itself opens the card: the first one sets Template1Loaded,
        // and the second sets Template2Loaded and hides Template1, so a single editor stays in
        // view.
        if (s.Template1Loaded == 1 && s.Template2Loaded == 1) {
            auto* cre = child<QPushButton>(this, "CreCommand");
            if (cre->property("Tag").toString().isEmpty())
                return;   // a reload: the trigger follows
            creClick(cre);
        } else if (s.Template1Loaded == 1) {
            openCard();
            s.Template2Loaded = 1;
            if (f.Template1)
                f.Template1->hide();
        } else {
            openCard();
            s.Template1Loaded = 1;
            if (s.Template2Loaded == 1 && f.Template2)
                f.Template2->hide();
        }
    }

private:
    // Opens the current card in this instance (no definitions or data yet).
    void openCard()
    {
        AppState& s = appState();
        // Marks the card as unfinished, and homeClick refuses to act until the last line of this
        // method sets it back to 1.
        s.CardReady = 0;
        const std::string& card = globals().CurrentCardName;
        note(name().toStdString() + " OpenCard " + card);
        if (auto* label = child<QLabel>(this, "CardLabel"))
            ui::setPlainText(label, card);
        if (widget())
            widget()->setProperty("Tag", ui::fromCp1252(card));
        if (auto* items = child<ui::VbCombo>(this, "ItemCombo")) {
            items->clearList();
            ComboListBox list(items);
            RebuildCardItems(list);
        }
        // Each opened card flips the turn. From 0, loading both instances gives 1 and then 0;
        // creClick at 0 opens Template1 and leaves 1, and at 1 it opens Template2 and leaves 0.
        s.TemplateToggle = (s.TemplateToggle + 1) % 2;
        s.CardReady = 1;
    }

    // Acts on the instance whose turn it is, which need not be the one whose button was pressed.
    // The tag is copied and then cleared, so each tag works once. If the chosen instance is not
    // loaded, nothing is swapped and the toggle keeps its value.
    void creClick(QPushButton* cre)
    {
        cre->setVisible(false);
        const QString tag = cre->property("Tag").toString();
        cre->setProperty("Tag", QString());
        if (tag.isEmpty())
            return;
        AppState& s = appState();
        Forms& f = forms();
        if (s.TemplateToggle != 0) {
            if (s.TemplateToggle == 1 && s.Template2Loaded == 1 && f.Template2) {
                // Valid only because installStandins fills both slots with TemplateStandin
                // objects; the cast checks nothing at run time.
                static_cast<TemplateStandin*>(f.Template2)->openCard();
                if (f.Template1)
                    f.Template1->hide();
                f.Template2->show();
            }
        } else if (s.Template1Loaded == 1 && f.Template1) {
            static_cast<TemplateStandin*>(f.Template1)->openCard();
            if (f.Template2)
                f.Template2->hide();
            f.Template1->show();
        }
    }

    static void openCardAtRecord(const std::string& card)
    {
        ui::BusyCursor busy;
        // Set before the reload, so the new card does not start at the record number of the old
        // one.
        appState().CurrentRecordIndex = 1;
        ReloadTemplates(card);
    }

    void nextClick()
    {
        Globals& g = globals();
        std::string next = GetNextCardName(g.CurrentCardName);
        note(name().toStdString() + " Next " + next);
        if (next.empty())
            return;
        SetCurrentCard(next);
        openCardAtRecord(g.CurrentCardName);
    }
    void prevClick()
    {
        Globals& g = globals();
        // Has to precede the assignment below, which overwrites the name being saved.
        g.PrevCardName = g.CurrentCardName;
        g.CurrentCardName = GetPrevCardName(g.CurrentCardName);
        note(name().toStdString() + " Prev " + g.CurrentCardName);
        openCardAtRecord(g.CurrentCardName);
    }
    void homeClick()
    {
        if (appState().CardReady != 1)
            return;
        note(name().toStdString() + " Home");
        SetCurrentCard("StartForm");
        openCardAtRecord(globals().CurrentCardName);
    }

    int no_;
};

// --- small windows ---
class SimpleStandin : public ui::FormHost {
public:
    // load and unload may be left out. Each step is tested before it is called, since calling an
    // empty std::function throws.
    SimpleStandin(const char* name, std::function<void(QWidget*, QVBoxLayout*)> build,
                  std::function<void(SimpleStandin&)> load = {}, std::function<void(SimpleStandin&)> unload = {})
        : FormHost(QString::fromLatin1(name)), build_(std::move(build)), load_(std::move(load)),
          unload_(std::move(unload))
    {
    }

protected:
    QWidget* createWidget() override
    {
        QVBoxLayout* l = nullptr;
        QWidget* w = newWindow(name().toLatin1().constData(), &l);
        // Stored before build_ runs, and renewed with each new widget. A QPointer turns null by
        // itself when the widget is destroyed, so unload code can test it.
        last_ = w;
        if (build_)
            build_(w, l);
        return w;
    }
    void onLoad() override
    {
        note(name().toStdString() + " Load");
        if (load_)
            load_(*this);
    }
    void onUnload() override
    {
        note(name().toStdString() + " Unload");
        if (unload_)
            unload_(*this);
    }

private:
    std::function<void(QWidget*, QVBoxLayout*)> build_;
    std::function<void(SimpleStandin&)> load_, unload_;

public:
    // The window of the latest load (still there while its Unload runs).
    QPointer<QWidget> last_;
};

} // namespace

// Assigns every slot without looking at what it held, so call it once, before code that uses
// forms(). makeTemplate has to be set before the two editor instances, which are created through
// it.
void installStandins()
{
    Forms& f = forms();
    f.OpenForm = new OpenFormStandin;
    f.SalesForm = new SalesFormStandin;
    f.StartForm = new StartFormStandin;
    f.TaxForm = new TaxFormStandin;
    f.makeTemplate = [](int no) -> TemplateWindow* { return new TemplateStandin(no); };
    f.Template1 = f.makeTemplate(1);
    f.Template2 = f.makeTemplate(2);
    // The third argument is the load step: each load of this window clears ExitOnUnload, which a
    // confirmed close of OpenForm or SalesForm sets.
    f.MeltrinWaitForm = new SimpleStandin(
        "MeltrinWaitForm",
        [](QWidget* w, QVBoxLayout* l) { l->addWidget(new QLabel(QStringLiteral("Communicating..."), w)); },
        [](SimpleStandin&) { appState().ExitOnUnload = false; });
    f.AboutForm = new SimpleStandin("AboutForm", [](QWidget* w, QVBoxLayout* l) {
        ui::setCaption(w, WindowTitleText());
        for (const char* key : {"mes1", "mes2", "mes3"}) {
            auto* label = new QLabel(w);
            ui::setPlainText(label, GetMesText("About Dialog", key));
            l->addWidget(label);
        }
    });
    f.DilgForm = new SimpleStandin("DilgForm", [](QWidget* w, QVBoxLayout*) {
        w->resize(320, 90);
        auto* label = new QLabel(w);   // placed by SetDialogMessage, not by a layout
        label->setObjectName(QStringLiteral("Label1"));
    });
    // Hook and UnHook form a pair on the same line edit, one for each load and unload. At load
    // time createWidget has just set last_; at unload it is tested because the widget may already
    // be gone.
    f.CodeInForm = new SimpleStandin(
        "CodeInForm",
        [](QWidget* w, QVBoxLayout* l) {
            auto* text = new QLineEdit(w);
            text->setObjectName(QStringLiteral("Text1"));
            l->addWidget(text);
        },
        [](SimpleStandin& self) { ui::Hook(self.last_->findChild<QLineEdit*>(QStringLiteral("Text1"))); },
        [](SimpleStandin& self) {
            if (self.last_)
                ui::UnHook(self.last_->findChild<QLineEdit*>(QStringLiteral("Text1")));
        });
}

void SetDialogMessage(std::string_view text)
{
    ui::FormHost* dilg = forms().DilgForm;
    if (!dilg)
        return;
    QWidget* w = dilg->ensureLoaded();
    auto* label = w->findChild<QLabel*>(QStringLiteral("Label1"));
    if (!label)
        return;
    ui::setPlainText(label, text);
    // No layout sizes this label, so it must be fitted to the new text before it is centred;
    // otherwise the old text's width would set the position. The height on the box stays as it
    // was. repaint draws immediately, so the message appears even if the caller then keeps the
    // event loop waiting.
    label->adjustSize();
    label->move(dialogLabelLeft(w->width(), label->width()), label->y());
    label->repaint();
}

void SalesCheckOff(std::string_view kind)
{
    ui::FormHost* sales = forms().SalesForm;
    if (!sales)
        return;
    QWidget* w = sales->ensureLoaded();
    // Each name is passed on with its length, because a string_view need not end in a null
    // character. An empty result changes no box, though the window has been loaded by then.
    for (std::string_view name : CheckOffItem(kind))
        if (auto* c = w->findChild<QCheckBox*>(QString::fromLatin1(name.data(), static_cast<int>(name.size()))))
            c->setChecked(false);
}

} // namespace kavora
