// The card editor's two instances.
#include <QLabel>

#include "common.h"
#include "kavora/carddata.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "msgbox/qt_msgbox.h"
#include "plaintext/plaintext.h"

namespace kavora::standins {

namespace {

// Two of these take turns: the one out of use is given the next card, then it is shown and the
// other hidden. Both go by shared state in AppState: the loaded flags tell onLoad which load this
// is, and TemplateToggle tells creClick whose turn it is. Next, Prev and Home change the current
// card and hand over to ReloadTemplates.
class TemplateStandin : public CardWindowStandin<TemplateWindow> {
public:
    explicit TemplateStandin(int no) : CardWindowStandin(QStringLiteral("Template%1").arg(no)), no_(no) {}
    int instanceNo() const override { return no_; }
    void setCreCommandTag(const std::string& tag) override
    {
        if (auto* b = child<QPushButton>(this, "CreCommand"))
            b->setProperty("Tag", ui::fromCp1252(tag));
    }
    // Needs setCreCommandTag first, because creClick gives up on an empty tag. It calls creClick
    // directly and does not wait for a signal from the button. Before the widget exists it does
    // nothing.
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
        // The loaded flags pick the branch, not no_. From both at 0, the first load opens the card
        // and sets Template1Loaded; the second sets Template2Loaded and hides Template1. After
        // that a load opens nothing by itself and leaves the choice to creClick.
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
        // homeClick does nothing while this is 0, so it goes back to 1 only after label, tag and
        // item list all belong to the new card.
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
        // Passes the turn to the other instance. Starting at 0, the first load makes it 1 and the
        // second 0, so the next trigger opens Template1 (back to 1) and the one after it Template2
        // (0).
        s.TemplateToggle = (s.TemplateToggle + 1) % 2;
        s.CardReady = 1;
    }

    void creClick(QPushButton* cre)
    {
        cre->setVisible(false);
        const QString tag = cre->property("Tag").toString();
        // The tag is used up before a card opens, so one tag gives one swap and a second click
        // stops at the empty test. Its text is not looked at beyond that.
        cre->setProperty("Tag", QString());
        if (tag.isEmpty())
            return;
        AppState& s = appState();
        Forms& f = forms();
        if (s.TemplateToggle != 0) {
            if (s.TemplateToggle == 1 && s.Template2Loaded == 1 && f.Template2) {
                // The cast is unchecked, so the form in this slot must be a TemplateStandin. The
                // card is opened before show, so the window does not come up with its previous
                // card.
                static_cast<TemplateStandin*>(f.Template2.get())->openCard();
                if (f.Template1)
                    f.Template1->hide();
                f.Template2->show();
            }
        } else if (s.Template1Loaded == 1 && f.Template1) {
            static_cast<TemplateStandin*>(f.Template1.get())->openCard();
            if (f.Template2)
                f.Template2->hide();
            f.Template1->show();
        }
    }

    static void openCardAtRecord(const std::string& card)
    {
        ui::BusyCursor busy;
        cardData().CurrentRecordIndex = 1;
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
        // Saved before the next line overwrites the name; the other way round PrevCardName would
        // hold the card being opened.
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

} // namespace

// Fills only empty slots, so forms or a factory put there earlier stay. The factory has to be set
// first because both instances are made through it.
void installCardStandins(Forms& f)
{
    if (!f.makeTemplate)
        f.makeTemplate = [](int no) -> std::unique_ptr<TemplateWindow> { return std::make_unique<TemplateStandin>(no); };
    if (!f.Template1)
        f.Template1 = f.makeTemplate(1);
    if (!f.Template2)
        f.Template2 = f.makeTemplate(2);
}

} // namespace kavora::standins
