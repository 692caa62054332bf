/*
 * Runs the character pad dialog: a text box, a one-row grid that shows the same text cell by cell,
 * and buttons that insert picture characters. PadModel holds text, caret and cells. Key, mouse,
 * input-method and button handlers first copy the box's caret into the model, then change it, and
 * render() writes the result back to both views. rendering_ keeps the signals raised by that
 * writing from coming back as user input. onLoad() has to create the model before the first
 * render(), onActivate() then loads the text once, and onUnload() drops the model.
 */
#include "codeinform.h"

#include <QDir>
#include <QEvent>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "flexgrid/flexgrid.h"
#include "form/form.h"
#include "kavora/codetable.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "msgbox/msgbox.h"
#include "nopaste/nopaste.h"
#include "placement/placement.h"
#include "plaintext/plaintext.h"
#include "plat/qt_ansi.h"
#include "twips/twips.h"
#include "vblabel/vblabel.h"
#include "vbtextbox/vbtextbox.h"

// Stands outside namespace home because Q_INIT_RESOURCE cannot be used inside a namespace. The
// call keeps the pad pictures reachable when the resource is linked from a static library.
static void initPadResources() { Q_INIT_RESOURCE(pad); }

namespace home {

using namespace kavora;

namespace {

// Lengths here are in twips, 1440 to the inch.
constexpr double kClientWidth = 9870;
// A full row starts at 120 and ends at 120 + 25 * 385 = 9745, just inside the client width of
// 9870.
constexpr int kButtonsPerRow = 25;
constexpr double kButtonWidth = 385, kButtonHeight = 350;
constexpr double kTemplateTop = 2280;
constexpr double kLabel1Top = 120;
constexpr int kPictureHolderWidth = 285;

QFont padFont() { return ui::form::designFont("Arial Black", 8.25); }

using ui::form::place;

}  // namespace

QPixmap padPicture(const std::string& name)
{
    static QHash<QString, QString> names;  // upper case -> resource name
    // Resource paths are case sensitive, so the map leads from the upper-case name to the spelling
    // that opens the file. Of two names that differ only in case, the one listed later wins.
    if (names.isEmpty()) {
        initPadResources();
        for (const QString& n : QDir(QStringLiteral(":/pad")).entryList(QDir::Files))
            names.insert(n.toUpper(), n);
    }
    const auto it = names.constFind(QString::fromLatin1(name.data(), qsizetype(name.size())).toUpper());
    if (name.empty() || it == names.constEnd())
        return {};
    return QPixmap(QStringLiteral(":/pad/") + *it);
}

CodeInFormWindow::CodeInFormWindow() : CharacterPadWindow(QStringLiteral("CodeInForm")) {}

CodeInFormWindow::~CodeInFormWindow() = default;

// The captions set here are placeholders that onLoad() replaces. It finds the controls by object
// name, so a name changed here must be changed there too.
QWidget* CodeInFormWindow::createWidget()
{
    auto* w = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    w->setObjectName(QStringLiteral("CodeInForm"));
    w->setFont(padFont());
    auto* l1 = place(new ui::VbLabel(w), "Label1", 120, kLabel1Top, 795, 195);
    l1->setCaption(QStringLiteral("Text on PC"));
    text1_ = place(new ui::VbTextBox(w), "Text1", 120, 360, 5775, 285);
    auto* ok = place(new QPushButton(QStringLiteral("Command1"), w), "Command1", 8760, 120, 975, 375);
    auto* cancel = place(new QPushButton(QStringLiteral("Command2"), w), "Command2", 8760, 600, 975, 375);
    // Neither is the default or cancel button: Enter and Esc are keys of Text1.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* l2 = place(new ui::VbLabel(w), "Label2", 120, 960, 915, 195);
    l2->setCaption(QStringLiteral("Text on ECR"));
    grid1_ = place(new ui::FlexGrid(w), "Grid1", 120, 1200, 9615, 255);
    // Columns as narrow as the cells ask for: the fixed column is 1 twip.
    grid1_->horizontalHeader()->setMinimumSectionSize(1);
    grid1_->verticalHeader()->setMinimumSectionSize(1);
    auto* tmpl = place(new QPushButton(w), "Command3D1", 3120, kTemplateTop, kButtonWidth, kButtonHeight);
    // The hidden template keeps index 0; the buttons made by BuildPictureButtons() share its
    // object name and count from 1.
    tmpl->setProperty("Index", 0);
    tmpl->setVisible(false);
    auto* image = place(new QLabel(w), "Image1", 3600, 1800, 375, 375);
    image->setProperty("Index", 0);
    image->setVisible(false);
    QWidget::setTabOrder(text1_, ok);
    QWidget::setTabOrder(ok, cancel);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { this->ok(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { this->cancel(); });
    // Both signals are needed: the caret can move without a selection, and a selection can change
    // while the caret stays put.
    QObject::connect(text1_, &QLineEdit::cursorPositionChanged, this, [this] { syncCaretFromText(); });
    QObject::connect(text1_, &QLineEdit::selectionChanged, this, [this] { syncCaretFromText(); });
    return w;
}

void CodeInFormWindow::onLoad()
{
    QWidget* w = widget();
    text1_ = w->findChild<ui::VbTextBox*>(QStringLiteral("Text1"));
    grid1_ = w->findChild<ui::FlexGrid*>(QStringLiteral("Grid1"));
    ui::setCaption(w, GetMessageText(20, 1));
    w->findChild<ui::VbLabel*>(QStringLiteral("Label1"))->setCaptionCp1252(GetMessageText(20, 2));
    w->findChild<ui::VbLabel*>(QStringLiteral("Label2"))->setCaptionCp1252(GetMessageText(20, 3));
    // Labels take their text's width: the captions come from a file.
    for (const char* n : {"Label1", "Label2"})
        w->findChild<ui::VbLabel*>(QString::fromLatin1(n))->setAutoSize(true);

    // The picture holder: every picture cell is as wide as it.
    auto* image = w->findChild<QLabel*>(QStringLiteral("Image1"));
    ui::twips::setTwipsRect(image, 3600, 1800, kPictureHolderWidth, 235);

    // InitPadLayout
    PadModel::Metrics m;
    const QFont font = padFont();
    // The font is captured by value because the model keeps this function after onLoad() has
    // returned. Pixels are turned into twips: at 96 dpi, with 15 twips to the pixel, a letter 11
    // pixels wide gives 165.
    m.charWidth = [font](unsigned char c) {
        return double(ui::twips::textWidthPixels(font, ui::fromCp1252(std::string(1, char(c))))) *
               ui::twips::twipsPerPixel();
    };
    m.twipsPerPixel = ui::twips::twipsPerPixel();
    m.pictureWidth = kPictureHolderWidth;
    model_ = std::make_unique<PadModel>(std::move(m));
    PadActivated = 0;
    // All bits set stands for "nothing drawn yet". Without this reset a new model could report the
    // version the previous one ended on, and render() would leave the old cells in place.
    shownGrid_ = ~std::uint64_t(0);

    // InitPadWindow
    BuildPictureButtons();
    auto* ok = w->findChild<QPushButton*>(QStringLiteral("Command1"));
    auto* cancel = w->findChild<QPushButton*>(QStringLiteral("Command2"));
    ui::setButtonText(ok, ButtonCaptionText("OK", ui::toCp1252(ok->text())));
    ui::setButtonText(cancel, ButtonCaptionText("Cancel", ui::toCp1252(cancel->text())));
    text1_->setText(QString());
    text1_->setVbMaxLength(0);
    // The text cells begin at row 1, column 1. Row 0 and column 0 are squeezed to 1 twip, which
    // works because createWidget() lowered the minimum section sizes.
    grid1_->setRows(2);
    grid1_->setCols(2);
    grid1_->setRowHeight(0, 1);
    grid1_->setColWidth(0, 1);
    grid1_->setRowHeight(1, 285);
    grid1_->setColWidth(1, 160);
    grid1_->setScrollBars(0);
    grid1_->setHighLight(0);
    // The grid never takes the focus, so typing goes on in Text1 after a click on a cell.
    grid1_->setFocusPolicy(Qt::NoFocus);
    render();

    // The subclass of Text1, then the pad's own key filter, which so runs
    // first: it turns keys into register characters before the paste guard
    // sees what is left (Shift+Insert, the context menu, drops).
    ui::Hook(text1_);
    text1_->installEventFilter(this);
    ui::CenterForm(*w);
}

// Lays the buttons out in rows of 25 below the grid and fits the window height to them. With 26
// buttons the second row starts at 1655 + 350 = 2005 and ends at 2355, so the client height
// becomes 2355 + 240 = 2595.
void CodeInFormWindow::BuildPictureButtons()
{
    QWidget* w = widget();
    const double originX = 120;               // Left of Grid1
    const double originY = 1200 + 255 + 200;  // below Grid1
    double nextX = originX, nextY = originY;
    // The lower edge of the hidden template, 2630, counts only when no button is placed; the first
    // button overwrites it.
    double bottom = kTemplateTop + kButtonHeight;
    int placedCount = 0;
    const CodeTables& t = codeTables();
    for (std::size_t i = 0; i < t.XchgCodeTable.size(); ++i) {
        const XchgCodeEntry& e = t.XchgCodeTable[i];
        if (e.PictureFlag != 1)
            continue;
        if (e.CharSet != 1) {
            // The pad knows register characters of one byte only: such a
            // button would insert an empty cell.
            logLine("CodeInForm: Code.ini entry C" + std::to_string(i + 1) + " has length " +
                    std::to_string(e.CharSet) + ": no picture button");
            continue;
        }
        const std::string token = PadModel::CodeToPadText(e.EcrCode);
        auto* b = new QPushButton(w);
        b->setObjectName(QStringLiteral("Command3D1"));
        // The index is the entry's number in the table, as in the log line above, so skipped
        // entries leave gaps in the numbering.
        b->setProperty("Index", int(i + 1));
        b->setFocusPolicy(Qt::NoFocus);
        ui::twips::setTwipsRect(b, nextX, nextY, kButtonWidth, kButtonHeight);
        b->setText(QString());
        // A code of zero or more gets an extra blank where a minus sign would stand: 65 follows
        // the token after two blanks, -5 after one. pictureClicked() hands this tag to the model,
        // so its form must match what PictureButton() reads.
        const std::string tag = token + " " + (e.EcrCode >= 0 ? " " : "") + std::to_string(e.EcrCode);
        ui::form::setTag(b, tag);
        bool shown = true;
        // The picture's name starts at the fifth character of the token, after "[I]" and one more
        // character.
        if (token.rfind("[I]", 0) == 0) {
            const QPixmap pic = padPicture(token.substr(4));
            if (pic.isNull()) {
                logLine("CodeInForm: no pad picture " + token.substr(4));
                shown = false;
            } else {
                b->setIcon(QIcon(pic));
                b->setIconSize(pic.size());
            }
        }
        // A button without its picture is hidden but still uses up its place, so the others keep
        // their positions.
        b->setVisible(shown);
        QObject::connect(b, &QPushButton::clicked, this, [this, b] { pictureClicked(b); });
        bottom = nextY + kButtonHeight;
        nextX += kButtonWidth;
        // bottom was taken before this wrap, so exactly 25 buttons do not add the height of an
        // empty second row.
        if (++placedCount % kButtonsPerRow == 0) {
            nextX = originX;
            nextY += kButtonHeight;
        }
    }
    // The client area ends the margin of Label1's top twice below the last
    // button; the caption bar and border are the window manager's.
    const double height = bottom + 2 * kLabel1Top;
    w->setFixedSize(ui::twips::toPixels(kClientWidth), ui::twips::toPixels(height));
    // Only the size is to change here, so the current left and top are read and passed back.
    const auto r = ui::twips::twipsRect(w);
    ui::twips::setTwipsRect(w, r.left, r.top, kClientWidth, height);
}

// Loads the text on the first activation after a load. Without the flag, coming back from another
// window would load PadText again over what the user has typed. The flag is also set when
// InitPadText() gave up, so that is not tried again.
void CodeInFormWindow::onActivate()
{
    if (PadActivated != 0)
        return;
    InitPadText();
    PadActivated = 1;
}

void CodeInFormWindow::InitPadText()
{
    const std::string tag = padTag();
    // A Tag without a comma names no control: the pad stays empty and
    // refuses every character. So does a control that went meanwhile.
    if (tag.find(',') == std::string::npos || !target())
        return;
    // The starting text comes from PadText and not from the target control, so whoever opens the
    // pad must fill PadText before it is activated.
    model_->LoadPadText(appState().PadText);
    render();
    text1_->setFocus();
}

void CodeInFormWindow::pictureClicked(QWidget* button)
{
    // The picture goes in at the caret or selection the box has now, so the model must learn of it
    // first.
    syncCaretFromText();
    model_->PictureButton(ui::form::tagOf(button));
    render();
    text1_->setFocus();
}

void CodeInFormWindow::ok()
{
    // The text goes into the control the pad was opened for, never into
    // another window that carries the same Tag; a control gone meanwhile
    // gets nothing.
    QWidget* t = target();
    if (padTag().find(',') != std::string::npos && t) {
        const std::string text = model_->Text1();
        // VbTextBox is itself a QLineEdit, so it has to be tested first; the other way round its
        // own cp1252 setter would never be used.
        if (auto* box = qobject_cast<ui::VbTextBox*>(t))
            box->setTextCp1252(text);
        else if (auto* line = qobject_cast<QLineEdit*>(t))
            line->setText(ui::fromCp1252(text));
        else
            t->setProperty("text", ui::fromCp1252(text));
    }
    unload();
}

// Leaves the target control untouched. The tag is emptied before unload(), so code run by the
// unloading already finds it empty; ok() leaves the tag as it was.
void CodeInFormWindow::cancel()
{
    setPadTag("");
    unload();
}

// Takes off the filters in the reverse order of onLoad(), then drops the model. From then on
// syncCaretFromText(), render() and a still queued mouse call return at once.
void CodeInFormWindow::onUnload()
{
    if (text1_) {
        text1_->removeEventFilter(this);
        ui::UnHook(text1_);
    }
    model_.reset();
}

void CodeInFormWindow::syncCaretFromText()
{
    if (rendering_ || !model_ || !text1_)
        return;
    // selectionStart() is -1 without a selection, hence the choice. With "CD" selected in "ABCDE"
    // the model gets start 2 and length 2, whichever end the caret is at.
    const int start = text1_->hasSelectedText() ? text1_->selectionStart() : text1_->cursorPosition();
    const int length = text1_->hasSelectedText() ? int(text1_->selectedText().size()) : 0;
    model_->SetTextCaret(start, length);
    render();
}

void CodeInFormWindow::render()
{
    if (!model_ || !grid1_ || !text1_)
        return;
    // The setters below emit the caret signals at once. Without the flag syncCaretFromText() would
    // overwrite the model's caret with a half-updated one and call render() again.
    rendering_ = true;
    const QString text = ui::fromCp1252(model_->Text1());
    // setText() moves the caret and clears the undo history even for equal text, so it is called
    // only on a difference.
    if (text1_->text() != text)
        text1_->setText(text);
    const int start = model_->SelStart(), length = model_->SelLength();
    if (length > 0)
        text1_->setSelection(start, length);
    else if (text1_->cursorPosition() != start || text1_->hasSelectedText())
        text1_->setCursorPosition(start);
    // Caret moves leave the version as it is, so the cells are refilled only when their content
    // has changed. Cols() counts the fixed column: a value of 4 fills columns 1 to 3.
    if (model_->GridVersion() != shownGrid_) {
        shownGrid_ = model_->GridVersion();
        grid1_->setRedraw(false);
        grid1_->setCols(model_->Cols());
        for (int c = 1; c < model_->Cols(); ++c) {
            const PadCell& cell = model_->Cell(c);
            grid1_->setColWidth(c, cell.width);
            grid1_->setRow(1);
            grid1_->setCol(c);
            // Columns are reused, so each branch also clears what the other kind of cell may have
            // left behind.
            if (cell.picture) {
                grid1_->setText(QString());
                grid1_->setCellPicture(padPicture(cell.text));
                grid1_->setCellPictureAlignment(5);
            } else {
                grid1_->setCellPicture(QPixmap());
                grid1_->setText(ui::fromCp1252(cell.text));
                grid1_->setCellAlignment(4);
            }
        }
        grid1_->setRedraw(true);
    }
    // Filling the cells moved the grid's current cell, so the caret's column is set after it.
    grid1_->setRow(1);
    grid1_->setCol(model_->Col());
    // Keep the caret's column in view.
    grid1_->scrollTo(grid1_->model()->index(1, std::max(1, model_->Col())));
    rendering_ = false;
}

// Returns true when the pad has dealt with the key and false when the box should. Editing and
// arrow keys go to the model's KeyDown() as key codes; the rest go to KeyPress() as characters,
// one byte at a time.
bool CodeInFormWindow::textKey(QEvent* e)
{
    auto* k = static_cast<QKeyEvent*>(e);
    syncCaretFromText();
    const int shift = ui::vbShiftMask(k);
    int code = 0;
    switch (k->key()) {
    case Qt::Key_Delete: code = 46; break;
    case Qt::Key_Left: code = 37; break;
    case Qt::Key_Up: code = 38; break;
    case Qt::Key_Right: code = 39; break;
    case Qt::Key_Down: code = 40; break;
    case Qt::Key_F10: code = 121; break;
    default: break;
    }
    if (code != 0) {
        if (model_->KeyDown(code, shift)) {
            render();
            return true;
        }
        // Bit 0 of the mask is Shift and extends the selection: from caret 3, Down goes to 4,
        // while Shift+Up selects back to 2.
        if (code == 38 || code == 40) {
            // Up and Down move like Left and Right, in both views.
            text1_->cursorForward(shift & 1, code == 40 ? 1 : -1);
            syncCaretFromText();
            return true;
        }
        return false;  // Left/Right: the box moves its caret, the grid follows
    }
    int ascii = -1;
    // AltGr can arrive as Ctrl+Alt. Leaving Alt out here lets characters typed with AltGr through
    // as text.
    const bool ctrl = (k->modifiers() & Qt::ControlModifier) && !(k->modifiers() & Qt::AltModifier);
    if (k->key() == Qt::Key_Backspace)
        ascii = 8;
    else if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
        ascii = 13;
    else if (k->key() == Qt::Key_Escape)
        ascii = 27;
    else if (ctrl && k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z)
        ascii = k->key() - Qt::Key_A + 1;  // Ctrl+V too: code 22, never a paste
    if (ascii >= 0) {
        model_->KeyPress(ascii);
        render();
        return true;
    }
    // Keys without printable text stay with the box and the dialog; Tab, for one, still moves the
    // focus.
    if (k->text().isEmpty() || ctrl || k->text().at(0).category() == QChar::Other_Control)
        return false;
    bool lossy = false;
    const std::string bytes = plat::toAnsi(k->text(), &lossy);
    if (lossy) {
        ui::beep();  // no register character stands for it
        return true;
    }
    // unsigned char keeps bytes from 128 up positive: 0xE9 arrives as 233, where a signed char
    // would give -23.
    for (unsigned char c : bytes)
        model_->KeyPress(c);
    render();
    return true;
}

bool CodeInFormWindow::eventFilter(QObject* o, QEvent* e)
{
    if (o == text1_ && model_) {
        switch (e->type()) {
        case QEvent::KeyPress: return textKey(e);
        case QEvent::ShortcutOverride: {
            // Keys the pad takes must not turn into the box's own shortcuts
            // (Ctrl+V, Ctrl+Z, ...).
            auto* k = static_cast<QKeyEvent*>(e);
            // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which
            // textKey() then handles.
            if (k->modifiers() & Qt::ControlModifier) {
                e->accept();
                return true;
            }
            break;
        }
        // Committed text takes the same way as typed keys, and one character that cannot be
        // converted refuses the whole string. Returning true for every such event also keeps
        // unfinished composition text out of the box.
        case QEvent::InputMethod: {
            auto* im = static_cast<QInputMethodEvent*>(e);
            if (!im->commitString().isEmpty()) {
                syncCaretFromText();
                bool lossy = false;
                const std::string bytes = plat::toAnsi(im->commitString(), &lossy);
                if (lossy)
                    ui::beep();
                else
                    for (unsigned char c : bytes)
                        model_->KeyPress(c);
                render();
            }
            return true;
        }
        // This filter runs before the box sees the release, so the work is queued. The pad may be
        // unloaded before the call runs, which is why it tests model_ again.
        case QEvent::MouseButtonRelease: {
            // After the box has placed its caret: align the grid with it.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!model_)
                        return;
                    syncCaretFromText();
                    model_->Click();
                    render();
                },
                Qt::QueuedConnection);
            break;
        }
        default: break;
        }
    }
    return CharacterPadWindow::eventFilter(o, e);
}

}  // namespace home
