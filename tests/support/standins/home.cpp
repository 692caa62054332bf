// The Home card, the tax card, the About box and the please-wait box.
#include <QLabel>

#include "common.h"
#include "kavora/carddata.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "cursor/cursor.h"
#include "plaintext/plaintext.h"

namespace kavora::standins {

namespace {

// The base logs unload queries and ends the program on unload. Here createWidget builds the list
// and the button, onLoad fills the list, and goClick leads from the chosen title to its card.
class StartFormStandin : public CardWindowStandin<HomeWindow> {
public:
    StartFormStandin() : CardWindowStandin(QStringLiteral("StartForm")) {}

    int combo2ListCount() const override
    {
        // Without a window the lookup gives null, so the count is 0 and setting an index does
        // nothing.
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
            // onLoad sets StartFormLoaded after filling the list, so on a first load a click
            // raised by the filling is not logged.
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
        s.Template1Loaded = s.Template2Loaded = 0;
        const CardLists& c = cardLists();
        // Needs the widget from createWidget: ComboListBox uses its pointer without a null check.
        ComboListBox list(child<ui::VbCombo>(this, "Combo2"));
        FillDataTypeList(list, c.CardList, c.CardListCount, c.CardGroup2Count);
        s.StartFormLoaded = 1;
    }

private:
    void goClick(QPushButton* go)
    {
        // Lives until the function returns, so it also covers ShowCard.
        ui::BusyCursor busy;
        Globals& g = globals();
        g.CurrentCardName = "StartForm";
        // The history is cleared before the push, so that StartForm's own entry is kept.
        ClearCardHistory();
        PushCardHistory("StartForm");
        std::string title;
        const CardLists& c = cardLists();
        // The button's Tag property decides the source: "Goto SRV" takes the title at
        // SrvCardIndex, anything else the text of the combo box. An index that is negative or past
        // the end leaves the title empty, and the steps below still run.
        if (go->property("Tag").toString() == QStringLiteral("Goto SRV")) {
            if (c.SrvCardIndex >= 0 && static_cast<std::size_t>(c.SrvCardIndex) < c.CardList.size())
                title = c.CardList[static_cast<std::size_t>(c.SrvCardIndex)].Title;
        } else if (auto* combo = child<ui::VbCombo>(this, "Combo2")) {
            title = ui::toCp1252(combo->text());
        }
        // Logged before ShowCard, so this line comes ahead of what the shown card logs.
        note("StartForm Go " + title);
        std::string name = CardNameFromTitle(title);
        SetCurrentCard(name);
        cardData().CurrentRecordIndex = 1;
        // Takes the name from the globals, not the local one, so it must come after
        // SetCurrentCard.
        ShowCard(g.CurrentCardName);
    }
};

// Follows the same course as the start window, with the card items as its list.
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
        // Emptied first so that RebuildCardItems starts from a clean list.
        combo->clearList();
        ComboListBox list(combo);
        RebuildCardItems(list);
        appState().TaxFormLoaded = 1;
    }
};

}  // namespace

// The slots own their windows. A second call changes nothing, as the first leaves all four filled.
void installHomeStandins(Forms& f)
{
    if (!f.StartForm)
        f.StartForm = std::make_unique<StartFormStandin>();
    if (!f.TaxForm)
        f.TaxForm = std::make_unique<TaxFormStandin>();
    // The builder runs when the widget is created, not here, so the caption and the messages are
    // fetched only then.
    if (!f.AboutForm)
        f.AboutForm = std::make_unique<SimpleStandin>("AboutForm", [](QWidget* w, QVBoxLayout* l) {
            ui::setCaption(w, WindowTitleText());
            for (const char* key : {"mes1", "mes2", "mes3"}) {
                auto* label = new QLabel(w);
                ui::setPlainText(label, GetMesText("About Dialog", key));
                l->addWidget(label);
            }
        });
    if (!f.DilgForm)
        f.DilgForm = std::make_unique<SimpleStandin>("DilgForm", [](QWidget* w, QVBoxLayout*) {
            w->resize(320, 90);
            auto* label = new QLabel(w);  // placed by SetDialogMessage, not by a layout
            label->setObjectName(QStringLiteral("Label1"));
        });
}

}  // namespace kavora::standins
