/*
 * Lets the user pick one text size from a column of option buttons and stores the choice.
 * createWidget() builds the fixed parts; onLoad() sets their captions, has BuildSizeButtons() work
 * out the choices and positions, and fits the window to them. layout_ carries that result over to
 * comOK(), which turns the checked button back into an index. Both take the ini path from
 * globals(), so it must stay the same while the dialog is open.
 */
#include "plutextsize_form.h"

#include <QGroupBox>
#include <QPushButton>
#include <QShortcut>

#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "placement/placement.h"
#include "plaintext/plaintext.h"
#include "twips/twips.h"
#include "vboptionbutton/vboptionbutton.h"

namespace home {

using namespace kavora;

namespace {

constexpr double kClientWidth = 2310;

QFont dialogFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    return f;
}

}  // namespace

PLUTextSizeFormWindow::PLUTextSizeFormWindow() : FormHost(QStringLiteral("PLUTextSizeForm")) {}

QWidget* PLUTextSizeFormWindow::createWidget()
{
    auto* w = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    w->setObjectName(QStringLiteral("PLUTextSizeForm"));
    w->setFont(dialogFont());
    w->setWindowTitle(QStringLiteral("PLU Text Size Setting"));
    auto* frame = new QGroupBox(QStringLiteral("Size"), w);
    frame->setObjectName(QStringLiteral("SizeFrame"));
    ui::twips::setTwipsRect(frame, 240, 120, 1815, 1000);
    auto* ok = new QPushButton(QStringLiteral("OK"), w);
    ok->setObjectName(QStringLiteral("comOK"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), w);
    cancel->setObjectName(QStringLiteral("comCancel"));
    // An auto-default button becomes the default while it has the focus; Cancel must not take that
    // role from OK.
    cancel->setAutoDefault(false);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { comOK(); });
    // OK is the default button: Enter presses it wherever the focus is.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Return and the keypad's Enter are different keys in Qt, so each needs a shortcut. Going
        // through click() takes the same path as the mouse.
        auto* enter = new QShortcut(QKeySequence(key), w);
        QObject::connect(enter, &QShortcut::activated, ok, [ok] { ok->click(); });
    }
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { unload(); });
    return w;
}

void PLUTextSizeFormWindow::onLoad()
{
    QWidget* w = widget();
    auto* ok = w->findChild<QPushButton*>(QStringLiteral("comOK"));
    auto* cancel = w->findChild<QPushButton*>(QStringLiteral("comCancel"));
    auto* frame = w->findChild<QGroupBox*>(QStringLiteral("SizeFrame"));
    ui::setButtonText(ok, ButtonCaptionText("OK", ui::toCp1252(ok->text())));
    ui::setButtonText(cancel, ButtonCaptionText("Cancel", ui::toCp1252(cancel->text())));

    // LoadSizeCaptions
    const std::string title = GetMesText("PLU Text Size Setting", "Title");
    // The answer "NULL" leaves the caption from createWidget() in place.
    if (title != "NULL")
        ui::setCaption(w, title);
    const std::string frameCaption = GetMesText("PLU Text Size Setting", "SizeFrame");
    if (frameCaption != "NULL")
        frame->setTitle(ui::fromCp1252(frameCaption));

    // BuildSizeButtons
    layout_ = BuildSizeButtons(globals().FileInfoIniPath);
    // There can be more positions than entries; a button beyond the entries gets an empty caption.
    // The tops are relative to the frame, which is the buttons' parent.
    for (std::size_t i = 0; i < layout_.ButtonTops.size(); ++i) {
        auto* b = new ui::VbOptionButton(frame);
        b->setObjectName(QStringLiteral("TextSizeOptBtn"));
        b->setProperty("Index", int(i));
        b->setCaptionCp1252(i < layout_.SizeEntries.size() ? layout_.SizeEntries[i] : std::string());
        ui::twips::setTwipsRect(b, 120, layout_.ButtonTops[i], 1455, kPluSizeButtonHeight);
        b->setVisible(true);
    }
    ui::twips::setTwipsRect(frame, 240, layout_.FrameTop, 1815, layout_.FrameHeight);
    const auto buttons = frame->findChildren<ui::VbOptionButton*>(QStringLiteral("TextSizeOptBtn"));
    // findChildren() lists the buttons in the order they were created, so the position equals the
    // index. Selected must be smaller than the number of buttons.
    buttons.at(layout_.Selected)->setValue(true);
    ui::twips::setTwipsRect(ok, 120, layout_.ButtonsTop, 975, kPluSizeCommandHeight);
    ui::twips::setTwipsRect(cancel, 1200, layout_.ButtonsTop, 975, kPluSizeCommandHeight);
    // The caption bar and border are the window manager's: the client area
    // is the designed height without them.
    const double clientHeight = layout_.OuterHeight - kPluSizeCaptionAndBorder;
    w->setFixedSize(ui::twips::toPixels(kClientWidth), ui::twips::toPixels(clientHeight));
    const auto r = ui::twips::twipsRect(w);
    ui::twips::setTwipsRect(w, r.left, r.top, kClientWidth, clientHeight);
    ui::FitTitle(*w);
    ui::CenterForm(*w);
}

void PLUTextSizeFormWindow::comOK()
{
    const auto buttons = widget()->findChildren<ui::VbOptionButton*>(QStringLiteral("TextSizeOptBtn"));
    // Index 0 stands when no button is checked; with the third one checked it becomes 2.
    std::int32_t index = 0;
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->value()) {
            index = i;
            break;
        }
    // The name stays unset when there were no entries, which tells StorePluTextSize() apart a
    // missing name from an empty one.
    std::optional<std::string> name;
    if (!layout_.SizeEntries.empty())
        name = buttons.at(index)->captionCp1252();
    // The file stays as it was when it cannot be written; the dialog has no
    // message of its own for it.
    StorePluTextSize(globals().FileInfoIniPath, index, name);
    unload();
}

}  // namespace home
