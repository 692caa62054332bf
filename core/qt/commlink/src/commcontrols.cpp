/*
 * Builds the shared communication controls on a dialog, fills them from message texts and saved
 * settings, and reads the user's choice back. The settings and the buttons must both be created
 * before the captions are loaded, and the settings before loadSettings() or choice(), because
 * these use the stored pointers and look up children by object name. The device suffix on the port
 * buttons is display text only, and the bare caption is kept in a property so that it can be
 * rebuilt.
 */
#include "form/form.h"
#include "kavora/commcontrols.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <string>

#include "form/dialogkeys.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "plat/serial.h"
#include "plaintext/plaintext.h"
#include "twips/twips.h"

namespace kavora {

namespace {

// Hands the text to the setter only when one was found, so the built-in English caption stays
// otherwise. The result of apply is ignored.
template <class Apply> void caption(const char* key, Apply apply)
{
    if (auto t = GetMesText("Communication Settings Dialog", key); !isMissing(t))
        apply(t);
}

}  // namespace

// Being a QObject child of the dialog, this object is deleted with it.
CommSettingsControls::CommSettingsControls(QWidget* dialog) : QObject(dialog), w_(dialog) {}

void CommSettingsControls::createSettings()
{
    auto* tl = new QLabel(QStringLiteral("Terminal No. :"), w_);
    tl->setObjectName(QStringLiteral("TerminalNoLabel"));
    tl->setGeometry(ui::form::pixelRect(240, 120, 1500, 300));
    tno_ = new QLineEdit(w_);
    tno_->setObjectName(QStringLiteral("TNoTextBox"));
    tno_->setGeometry(ui::form::pixelRect(1800, 120, 1200, 300));
    // Routes the box's key presses through eventFilter() below, which drops unwanted characters.
    tno_->installEventFilter(this);

    // Each group is the parent of its option buttons, which makes Qt treat them as exclusive
    // within that group only.
    QGroupBox* port = group("ComPortFrame", "COM Port", ui::form::pixelRect(240, 240, 2280, 1080));
    // The frame's full width: the caption may carry the port's device ("COM2 – no device").
    port_[0] = option(port, "ComPortOptBtn", 0, "COM1", ui::form::pixelRect(240, 300, 2040, 300));
    port_[1] = option(port, "ComPortOptBtn", 1, "COM2", ui::form::pixelRect(240, 660, 2040, 300));
    QGroupBox* duplex = group("DuplexTypeFrame", "Duplex Type", ui::form::pixelRect(240, 1440, 2280, 1080));
    duplex_[0] = option(duplex, "DuplexTypeOptBtn", 0, "Half-Duplex", ui::form::pixelRect(240, 300, 1800, 300));
    duplex_[1] = option(duplex, "DuplexTypeOptBtn", 1, "Full-Duplex", ui::form::pixelRect(240, 660, 1800, 300));
    QGroupBox* baud = group("BaudrateFrame", "Baud Rate", ui::form::pixelRect(2760, 240, 2400, 2280));
    const char* speeds[6] = {"38400bps", "19200bps", "9600bps", "4800bps", "2400bps", "1200bps"};
    // The buttons sit 320 twips apart: index 0 at 300 and index 5 at 300 + 5 * 320 = 1900, whose
    // lower edge at 2200 still fits the 2280 frame. The index is also the speed number used when
    // loading and in choice().
    for (int i = 0; i < 6; ++i)
        baud_[i] = option(baud, "BaudrateOptBtn", i, speeds[i], ui::form::pixelRect(240, 300 + i * 320, 1920, 300));
}

void CommSettingsControls::createButtons(int buttonTop)
{
    ok_ = new QPushButton(QStringLiteral("OK"), w_);
    ok_->setObjectName(QStringLiteral("comOK"));
    ok_->setGeometry(ui::form::pixelRect(1320, buttonTop, 1200, 420));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), w_);
    cancel_->setObjectName(QStringLiteral("comCancel"));
    cancel_->setGeometry(ui::form::pixelRect(2880, buttonTop, 1200, 420));
    ui::form::setDialogKeys(w_, ok_, cancel_);
}

QGroupBox* CommSettingsControls::group(const char* name, const char* caption, QRect r)
{
    auto* g = new QGroupBox(QString::fromLatin1(caption), w_);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(r);
    return g;
}

QRadioButton* CommSettingsControls::option(QGroupBox* g, const char* array, int index, const char* caption, QRect r)
{
    auto* b = new QRadioButton(QString::fromLatin1(caption), g);
    // The name joins array and index, so the second port button is "ComPortOptBtn_1".
    b->setObjectName(QString::fromLatin1(array) + QLatin1Char('_') + QString::number(index));
    b->setProperty("Index", index);
    b->setGeometry(r);
    return b;
}

void CommSettingsControls::loadCaptions()
{
    // The present caption is passed along as the second argument, so both buttons must exist by
    // now.
    ui::setButtonText(ok_, ButtonCaptionText("OK", ui::toCp1252(ok_->text())));
    ui::setButtonText(cancel_, ButtonCaptionText("Cancel", ui::toCp1252(cancel_->text())));
    caption("Title", [&](const std::string& t) { ui::setCaption(w_, t); });
    caption("TerminalNo", [&](const std::string& t) {
        ui::setPlainText(w_->findChild<QLabel*>(QStringLiteral("TerminalNoLabel")), t);
    });
    frameCaption("ComPort", "ComPortFrame");
    frameCaption("DuplexType", "DuplexTypeFrame");
    frameCaption("BaudRate", "BaudrateFrame");
    optionCaption("Com1", port_[0]);
    optionCaption("Com2", port_[1]);
    optionCaption("HalfDuplex", duplex_[0]);
    optionCaption("FullDuplex", duplex_[1]);
    // Text keys count from 1 and buttons from 0: "BPS1" labels the 38400bps button and "BPS6" the
    // 1200bps one.
    for (int i = 0; i < 6; ++i)
        optionCaption(("BPS" + std::to_string(i + 1)).c_str(), baud_[i]);
}

void CommSettingsControls::frameCaption(const char* key, const char* frameName)
{
    caption(key, [&](const std::string& t) {
        // Frames are found by object name because no pointer to them is kept; the name must match
        // the one given in createSettings().
        w_->findChild<QGroupBox*>(QString::fromLatin1(frameName))->setTitle(ui::fromCp1252(t));
    });
}

void CommSettingsControls::optionCaption(const char* key, QRadioButton* button)
{
    caption(key, [&](const std::string& t) { ui::setButtonText(button, t); });
}

void CommSettingsControls::loadSettings()
{
    // Hidden only, not removed: the box keeps its text, and choice() still returns the saved
    // terminal number.
    w_->findChild<QLabel*>(QStringLiteral("TerminalNoLabel"))->hide();
    const BpsRange bps = UseBps();
    for (int i = 0; i < 6; ++i)
        baud_[i]->setEnabled(bps.allows(i));
    const SavedCommSettings saved = LoadCommSettings();
    if (saved.terminal)
        tno_->setText(ui::fromCp1252(*saved.terminal));
    tno_->hide();
    // The saved port counts from 1 and the array from 0, so port 2 checks port_[1]. Duplex and
    // speed are used as indexes directly. An absent setting leaves its group as it was.
    if (saved.port)
        port_[*saved.port - 1]->setChecked(true);
    if (saved.duplex)
        duplex_[*saved.duplex]->setChecked(true);
    if (saved.speed)
        baud_[*saved.speed]->setChecked(true);  // even when its button is disabled
    // Comes last and works on the captions as they are now, so texts loaded earlier are kept.
    showDevices();
}

void CommSettingsControls::showDevices()
{
    for (int i = 0; i < 2; ++i) {
        QRadioButton* b = port_[i];
        const plat::SerialMapping m = plat::serialMapping(i + 1);
        b->setToolTip(QString::fromStdString(plat::mappingText(m)));
        // The device's short name after the caption, when the button holds it whole.
        const std::string shortName = plat::deviceShortName(m);
        // Shown again: the caption without the suffix it got last time.
        const QString caption =
            b->text() == b->property("ShownCaption").toString() ? b->property("Caption").toString() : b->text();
        // The bare caption is stored apart from the shown one. If "COM2 – no device" is still on
        // the button at the next call, "COM2" is taken from here and no second suffix is added; if
        // the text was changed in between, the new text becomes the caption.
        b->setProperty("Caption", caption);
        b->setText(caption + QStringLiteral(" \u2013 ") +
                   (shortName.empty() ? QStringLiteral("no device") : QString::fromStdString(shortName)));
        // The size hint is measured with the suffix already set, since it depends on the current
        // text. If it is too wide, the bare caption returns and the device appears in the tooltip
        // alone.
        if (b->sizeHint().width() > b->width())
            b->setText(caption);
        // Records what is really on the button, with or without the suffix, for the comparison at
        // the next call.
        b->setProperty("ShownCaption", b->text());
    }
}

CommChoice CommSettingsControls::choice() const
{
    // A group with nothing selected gives nullopt rather than a default. The port is an index
    // here, 0 for COM1, unlike the saved port.
    return CommChoice{ui::toCp1252(tno_->text()), firstChecked(port_), firstChecked(baud_), firstChecked(duplex_)};
}

bool CommSettingsControls::eventFilter(QObject* o, QEvent* e)
{
    if (o == tno_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        // Keys that produce no text, such as the arrows, pass through the empty-text test. The
        // limit of 128 is needed because isDigit() also accepts digits of other scripts.
        const bool allowed = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
                             t == QLatin1String("-") || t == QLatin1String("+") ||
                             (t.size() == 1 && t[0].isDigit() && t[0].unicode() < 128) || t.isEmpty();
        if (!allowed) {
            ui::beep();
            // Returning true ends the event here, so the edit box does not receive the character.
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}

}  // namespace kavora
