// The sales communication settings dialog: the serial settings of the
// programming exchange plus the amount divisor ("TAB") and fractional
// quantities; its OK writes the sales command file.
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

#include "kavora/filelist.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "msgbox/msgbox.h"
#include "placement/placement.h"
#include "plaintext/plaintext.h"
#include "sales/cmdline.h"
#include "sales/salesform.h"
#include "transfer/commsettings.h"
#include "twips/twips.h"

namespace kavora {

namespace {

// Takes left, top, width and height, not two corners, in twips.
QRect tw(int left, int top, int width, int height)
{
    using ui::twips::toPixels;
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

constexpr int kWidth = 5400;
constexpr int kFullHeight = 4980;
// The TAB group ends at 4140 + 720 = 4860 twips, which leaves 120 below it within the full height
// of 4980.
constexpr int kTabTop = 4140, kTabHeight = 720;

// The outcome is left in appState().DlgResult, and each path that closes the dialog sets it before
// the unload, so whoever called run() can read it afterwards. The controls are built by
// createWidget, filled by onLoad and read back by okClick.
class SalesCreateCMDFormWindow : public SalesCmdDialog {
public:
    SalesCreateCMDFormWindow() : SalesCmdDialog(QStringLiteral("SalesCreateCMDForm")) {}

    // Returns only after the dialog has closed, in both the shown and the automatic case.
    void run() override
    {
        if (!appState().CmdAutoOK) {
            showModal();
            return;
        }
        // Automatic use: the dialog stays hidden and presses its own OK from
        // a zero-time timer inside its modal loop; it never paints.
        ensureLoaded();
        if (!isLoaded())
            return;
        // The dialog may be destroyed while the nested loop runs, so this guard is tested before
        // any member is touched again.
        QPointer<SalesCreateCMDFormWindow> self(this);
        QEventLoop loop;
        // okClick ends in unload(), whose signal stops the loop. The timer can fire only once
        // events are processed, so the OK press comes after the loop has started and its quit is
        // not lost.
        QObject::connect(this, &ui::FormHost::unloaded, &loop, &QEventLoop::quit);
        QTimer::singleShot(0, this, [this] {
            if (autoOkDone_)
                return;
            autoOkDone_ = true;
            okClick();
        });
        loop.exec(QEventLoop::DialogExec);
        // A loop can also end without an unload, for instance when the application quits; the
        // dialog is then closed here.
        if (self && isLoaded())
            unload();
    }

protected:
    QWidget* createWidget() override
    {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("SalesCreateCMDForm"));
        w->setWindowTitle(QStringLiteral("Communication Settings"));
        w->setFixedSize(ui::twips::toPixels(kWidth), ui::twips::toPixels(kFullHeight));
        auto* tl = new QLabel(QStringLiteral("Terminal No. :"), w);
        tl->setObjectName(QStringLiteral("TerminalNoLabel"));
        tl->setGeometry(tw(240, 120, 1500, 300));
        tno_ = new QLineEdit(w);
        tno_->setObjectName(QStringLiteral("TNoTextBox"));
        tno_->setGeometry(tw(1800, 120, 1200, 300));
        tno_->installEventFilter(this);

        auto group = [&](const char* name, const char* caption, QRect r) {
            auto* g = new QGroupBox(QString::fromLatin1(caption), w);
            g->setObjectName(QString::fromLatin1(name));
            g->setGeometry(r);
            return g;
        };
        // The object name joins array and index, so the third speed button is "BaudrateOptBtn_2".
        // Radio buttons exclude one another within the same parent, which is why each set needs
        // its own group box.
        auto option = [](QGroupBox* g, const char* array, int index, const char* caption, QRect r) {
            auto* b = new QRadioButton(QString::fromLatin1(caption), g);
            b->setObjectName(QString::fromLatin1(array) + QLatin1Char('_') + QString::number(index));
            b->setProperty("Index", index);
            b->setGeometry(r);
            return b;
        };
        QGroupBox* port = group("ComPortFrame", "COM Port", tw(240, 240, 2280, 1080));
        port_[0] = option(port, "ComPortOptBtn", 0, "COM1", tw(240, 300, 1800, 300));
        port_[1] = option(port, "ComPortOptBtn", 1, "COM2", tw(240, 660, 1800, 300));
        QGroupBox* duplex = group("DuplexTypeFrame", "Duplex Type", tw(240, 1440, 2280, 1080));
        duplex_[0] = option(duplex, "DuplexTypeOptBtn", 0, "Half-Duplex", tw(240, 300, 1800, 300));
        duplex_[1] = option(duplex, "DuplexTypeOptBtn", 1, "Full-Duplex", tw(240, 660, 1800, 300));
        QGroupBox* baud = group("BaudrateFrame", "Baud Rate", tw(2760, 240, 2400, 2280));
        // The position in this list is the speed index used everywhere else: by the allowed range,
        // the saved setting and the choice made at OK. Reordering the texts alone would make the
        // buttons select other speeds than they show.
        const char* speeds[6] = {"38400bps", "19200bps", "9600bps", "4800bps", "2400bps", "1200bps"};
        for (int i = 0; i < 6; ++i)
            baud_[i] = option(baud, "BaudrateOptBtn", i, speeds[i], tw(240, 300 + i * 320, 1920, 300));
        QGroupBox* fra = group("fraFraQty", "Fractional Quantity.", tw(240, 2640, 4920, 720));
        fraQty_[0] = option(fra, "optFractionalQty", 0, "No.", tw(240, 300, 2040, 300));
        fraQty_[1] = option(fra, "optFractionalQty", 1, "Yes.", tw(2520, 300, 2040, 300));
        auto* ok = new QPushButton(QStringLiteral("OK"), w);
        ok->setObjectName(QStringLiteral("comOK"));
        ok->setGeometry(tw(1320, 3540, 1200, 420));
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), w);
        cancel->setObjectName(QStringLiteral("comCancel"));
        cancel->setGeometry(tw(2880, 3540, 1200, 420));
        // The bottom-most group; the load cuts it off the visible dialog.
        QGroupBox* tab = group("fraTAB", "TAB.", tw(240, kTabTop, 4920, kTabHeight));
        const char* tabs[4] = {"0.", "1.", "2.", "3."};
        for (int i = 0; i < 4; ++i)
            tab_[i] = option(tab, "optTab", i, tabs[i], tw(240 + i * 1140, 300, 1020, 300));
        QObject::connect(ok, &QPushButton::clicked, this, [this] { okClick(); });
        QObject::connect(cancel, &QPushButton::clicked, this, [this] {
            // Set before the unload, because the caller goes on as soon as the dialog is gone.
            appState().DlgResult = false;
            unload();
        });
        return w;
    }

    // Captions and settings are put in before the form is centred and shortened. Centring
    // therefore uses the full height, with the TAB group still included.
    void onLoad() override
    {
        autoOkDone_ = false;
        QWidget* w = widget();
        for (const char* b : {"comOK", "comCancel"}) {
            auto* btn = w->findChild<QPushButton*>(QString::fromLatin1(b));
            // Skipping three characters drops the "com" prefix, so "comOK" asks for the caption of
            // "OK". The present text is passed along in code page 1252.
            ui::setButtonText(btn, ButtonCaptionText(b + 3, ui::toCp1252(btn->text())));
        }
        LoadCommCaptions();
        LoadSettings();
        ui::CenterForm(*w);
        // The TAB group is cut off; its buttons still count at OK.
        const int cut = w->findChild<QGroupBox*>(QStringLiteral("fraTAB"))->height() + ui::twips::toPixels(150);
        w->setFixedSize(w->width(), w->height() - cut);
        if (appState().CmdAutoOK)
            w->hide();
    }

    // Only the close box counts as a cancel here. An unload called from okClick keeps the result
    // it has just stored, and returning true lets every unload go ahead.
    bool onQueryUnload(int mode) override
    {
        if (mode == CloseBox)
            appState().DlgResult = false;
        return true;
    }

    // Limits typing in the terminal number field to ASCII digits, plus and minus. Keys that carry
    // no text, such as the arrows, pass through; a refused key beeps and is swallowed by returning
    // true.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == tno_ && e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            const QString t = k->text();
            const bool allowed = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Return ||
                                 k->key() == Qt::Key_Enter || t == QLatin1String("-") || t == QLatin1String("+") ||
                                 (t.size() == 1 && t[0].isDigit() && t[0].unicode() < 128) || t.isEmpty();
            if (!allowed) {
                ui::beep();
                return true;
            }
        }
        return FormHost::eventFilter(o, e);
    }

private:
    void LoadCommCaptions()
    {
        QWidget* w = widget();
        // Runs apply only when the message text exists, so a missing entry leaves the English
        // caption from createWidget in place.
        auto caption = [&](const char* key, auto apply) {
            if (auto t = GetMesText("Communication Settings Dialog", key); !isMissing(t))
                apply(t);
        };
        caption("Title", [&](const std::string& t) { ui::setCaption(w, t); });
        caption("TerminalNo", [&](const std::string& t) {
            ui::setPlainText(w->findChild<QLabel*>(QStringLiteral("TerminalNoLabel")), t);
        });
        auto frame = [&](const char* key, const char* name) {
            caption(key, [&](const std::string& t) {
                w->findChild<QGroupBox*>(QString::fromLatin1(name))->setTitle(ui::fromCp1252(t));
            });
        };
        frame("ComPort", "ComPortFrame");
        frame("DuplexType", "DuplexTypeFrame");
        frame("BaudRate", "BaudrateFrame");
        caption("Com1", [&](const std::string& t) { ui::setButtonText(port_[0], t); });
        caption("Com2", [&](const std::string& t) { ui::setButtonText(port_[1], t); });
        caption("HalfDuplex", [&](const std::string& t) { ui::setButtonText(duplex_[0], t); });
        caption("FullDuplex", [&](const std::string& t) { ui::setButtonText(duplex_[1], t); });
        // These keys count from 1, so "BPS1" belongs to baud_[0], whereas the optTAB and
        // optFractional keys below count from 0 like their arrays.
        for (int i = 0; i < 6; ++i)
            caption(("BPS" + std::to_string(i + 1)).c_str(),
                    [&](const std::string& t) { ui::setButtonText(baud_[i], t); });
        frame("frameTAB", "fraTAB");
        for (int i = 0; i < 4; ++i)
            caption(("optTAB" + std::to_string(i)).c_str(),
                    [&](const std::string& t) { ui::setButtonText(tab_[i], t); });
        frame("frameFractional", "fraFraQty");
        for (int i = 0; i < 2; ++i)
            caption(("optFractional" + std::to_string(i)).c_str(),
                    [&](const std::string& t) { ui::setButtonText(fraQty_[i], t); });
    }

    // Needs the controls from createWidget. A setting that was not saved leaves its group with no
    // button checked, which firstChecked later reports as nullopt.
    void LoadSettings()
    {
        QWidget* w = widget();
        w->findChild<QLabel*>(QStringLiteral("TerminalNoLabel"))->hide();
        const BpsRange bps = UseBps();
        for (int i = 0; i < 6; ++i)
            baud_[i]->setEnabled(bps.allows(i));
        const SavedCommSettings saved = LoadCommSettings();
        if (saved.terminal)
            tno_->setText(ui::fromCp1252(*saved.terminal));
        // The field is hidden along with its label but still carries the saved number, which
        // okClick reads from it.
        tno_->hide();
        // The saved port counts from 1, so port 2 checks port_[1]; a value of 0 would index before
        // the array.
        if (saved.port)
            port_[*saved.port - 1]->setChecked(true);
        if (saved.duplex)
            duplex_[*saved.duplex]->setChecked(true);
        if (saved.speed)
            baud_[*saved.speed]->setChecked(true);  // even when its button is disabled
        const int amount = appState().AmountDivisor;
        // The reverse of kAmounts in okClick: a divisor of 100 checks button 2, and any value
        // other than 10, 100 or 1000 falls back to button 0.
        tab_[amount == 10 ? 1 : amount == 100 ? 2 : amount == 1000 ? 3 : 0]->setChecked(true);
        fraQty_[appState().QtyDivisor == 1000 ? 1 : 0]->setChecked(true);
    }

    // The array is passed by reference so that N is taken from its size. Disabled and hidden
    // buttons count too, as only the checked state is looked at.
    template <std::size_t N> static std::optional<int> firstChecked(QRadioButton* const (&group)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            if (group[i]->isChecked())
                return static_cast<int>(i);
        return std::nullopt;
    }

    // Run by the OK button and by the automatic timer alike. The dialog closes whether or not the
    // command file could be made; DlgResult tells the two apart.
    void okClick()
    {
        AppState& a = appState();
        CommChoice choice{ui::toCp1252(tno_->text()), firstChecked(port_), firstChecked(baud_), firstChecked(duplex_)};
        const std::optional<std::string> header = BuildCmdHeaderLine(choice);
        // Without a header line nothing is written, and both divisors keep their earlier values.
        if (!header) {
            a.DlgResult = false;
            unload();
            return;
        }
        static constexpr int kAmounts[4] = {1, 10, 100, 1000};
        const auto tab = firstChecked(tab_);
        // With the third button checked, index 2 gives a divisor of 100; with none checked the
        // divisor is 1.
        a.AmountDivisor = tab ? kAmounts[*tab] : 1;
        const auto qty = firstChecked(fraQty_);
        a.QtyDivisor = qty && *qty == 1 ? 1000 : 1;
        sales::SalesChoice c;
        // When there is no sales form, c stays a default-made SalesChoice.
        if (SalesForm* form = salesForm())
            c = form->choice();
        a.DlgResult = sales::CreateSalesCmdFile(*header, transferLists().SalesFileList, a.ProcMode, c);
        unload();
    }

    // The widget tree owns these controls through their Qt parents, so the pointers must not be
    // deleted here and are usable only while the widget exists.
    QLineEdit* tno_ = nullptr;
    QRadioButton* port_[2] = {};
    QRadioButton* duplex_[2] = {};
    QRadioButton* baud_[6] = {};
    QRadioButton* fraQty_[2] = {};
    QRadioButton* tab_[4] = {};
    // Cleared at each load, so the automatic OK runs at most once per loading of the dialog.
    bool autoOkDone_ = false;
};

}  // namespace

std::unique_ptr<SalesCmdDialog> makeSalesCreateCMDForm() { return std::make_unique<SalesCreateCMDFormWindow>(); }

}  // namespace kavora
