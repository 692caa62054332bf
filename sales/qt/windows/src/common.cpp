/*
 * Supplies the building blocks the sales windows are assembled from, and their way into the sales
 * window's state. Controls are built with a parent and placed in twips, pictures are painted into
 * pixmaps of the requested size, and message texts replace a design caption only when mesText
 * reports one. The lower half reads and writes the sales window: the tag, date and time go through
 * SalesForm's members when salesForm() gives one and through widget properties otherwise. Boxes,
 * options and text fields are found by object name. Text is held as cp1252 in std::string and
 * converted where it meets Qt.
 */
#include "common.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>
#include <optional>

#include "cursor/cursor.h"
#include "docopen/docopen.h"
#include "formhost/formhost.h"
#include "kavora/app.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "plaintext/plaintext.h"
#include "sales/salesform.h"
#include "twips/twips.h"
#include "vbcheckbox/vbcheckbox.h"
#include "vboptionbutton/vboptionbutton.h"
#include "vbtextbox/vbtextbox.h"

namespace sales {

using namespace kavora;

ui::VbLabel* label(QWidget* parent, const char* name, const char* caption, double l, double t, double w, double h)
{
    auto* lb = new ui::VbLabel(parent);
    lb->setCaption(QString::fromLatin1(caption));
    return ui::form::place(lb, name, l, t, w, h);
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, double l, double t, double w, double h)
{
    return ui::form::place(new QPushButton(QString::fromLatin1(caption), parent), name, l, t, w, h);
}

// Paints a white "?" on a blue disc over a transparent ground. The disc is inset by half a pixel
// so its smoothed edge stays inside the pixmap. The glyph is three quarters of the side, 12 pixels
// for a side of 16, and not below 6.
QPixmap helpPicture(int side)
{
    // Drawn here: a style without an icon theme has no help icon to give.
    QPixmap p(side, side);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 0, 160));
    g.drawEllipse(QRectF(0.5, 0.5, side - 1.0, side - 1.0));
    QFont f = QApplication::font();
    f.setBold(true);
    f.setPixelSize(std::max(6, side * 3 / 4));
    g.setFont(f);
    g.setPen(Qt::white);
    g.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QStringLiteral("?"));
    return p;
}

// Painted from back to front, so the order matters: tab and back panel, then the white sheet, then
// the front panel. The front starts at 0.40 of the side and covers the foot of the sheet, which
// reaches 0.46; the three green lines, at 0.23, 0.30 and 0.37, stay visible above it.
QPixmap folderPicture(int side)
{
    QPixmap p(side, side);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(128, 96, 0));
    g.setBrush(QColor(240, 200, 80));
    const double s = side;
    g.drawRect(QRectF(s * 0.08, s * 0.22, s * 0.34, s * 0.12));  // the tab
    g.drawRect(QRectF(s * 0.06, s * 0.30, s * 0.88, s * 0.56));
    // Sheets of the report set standing in the folder.
    g.setBrush(Qt::white);
    g.setPen(QColor(96, 96, 96));
    g.drawRect(QRectF(s * 0.22, s * 0.16, s * 0.56, s * 0.30));
    g.setPen(QColor(0, 128, 0));
    for (int i = 0; i < 3; ++i)
        g.drawLine(QPointF(s * 0.28, s * (0.23 + 0.07 * i)), QPointF(s * 0.72, s * (0.23 + 0.07 * i)));
    g.setPen(QColor(128, 96, 0));
    g.setBrush(QColor(250, 220, 110));
    g.drawRect(QRectF(s * 0.06, s * 0.40, s * 0.88, s * 0.46));
    return p;
}

QPixmap reportPicture(int width, int height)
{
    QPixmap p(width, height);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const double w = width, h = height;
    // A sheet with a bar chart and a pie: what the set's views show.
    g.setPen(QColor(128, 128, 128));
    g.setBrush(Qt::white);
    g.drawRect(QRectF(w * 0.04, h * 0.04, w * 0.86, h * 0.90));
    const QColor colours[4] = {QColor(0, 0, 160), QColor(0, 128, 0), QColor(192, 0, 0), QColor(224, 160, 0)};
    const double heights[4] = {0.30, 0.45, 0.22, 0.36};
    // Bars grow upwards from this base line at 0.52 of the height, so the tallest, 0.45, tops out
    // at 0.07, just inside the sheet's edge at 0.04.
    const double base = h * 0.52, bar = w * 0.12;
    g.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        g.setBrush(colours[i]);
        g.drawRect(QRectF(w * 0.14 + i * bar * 1.3, base - h * heights[i], bar, h * heights[i]));
    }
    g.setPen(QPen(Qt::black, 1));
    g.drawLine(QPointF(w * 0.10, base), QPointF(w * 0.84, base));
    // Both sides of the pie's box come from the width, which keeps it a circle when the picture is
    // not square.
    const QRectF pie(w * 0.30, h * 0.58, w * 0.34, w * 0.34);
    // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock, so this
    // start is twelve o'clock. The spans must add up to 360 (140 + 100 + 70 + 50) for the pie to
    // close.
    int start = 90 * 16;
    const int spans[4] = {140, 100, 70, 50};
    g.setPen(QPen(Qt::white, 1));
    for (int i = 0; i < 4; ++i) {
        g.setBrush(colours[i]);
        g.drawPie(pie, start, spans[i] * 16);
        start += spans[i] * 16;
    }
    return p;
}

QPushButton* helpButton(QWidget* parent, const char* name, double l, double t, double w, double h)
{
    auto* b = button(parent, name, "", l, t, w, h);
    // Taken from the placed button, so button() has to run first. The glyph leaves 8 pixels of the
    // shorter side free: a button of 47 by 22 gets a 14 pixel glyph, and a very small one still
    // gets 8.
    const int side = std::max(8, std::min(b->width(), b->height()) - 8);
    b->setIcon(QIcon(helpPicture(side)));
    b->setIconSize(QSize(side, side));
    return b;
}

// Overwrites out even when it returns false, so a caller must test the result before using the
// text.
bool mesText(std::string_view section, std::string_view key, std::string& out)
{
    out = GetMesText(section, key);
    return !isMissing(out);
}

// A null label or a missing text changes nothing; the caption given at creation then stays as the
// fallback.
void captionFromMes(ui::VbLabel* l, std::string_view section, std::string_view key)
{
    std::string t;
    if (l && mesText(section, key, t))
        l->setCaptionCp1252(t);
}

void captionFromMes(QPushButton* b, std::string_view section, std::string_view key)
{
    std::string t;
    if (b && mesText(section, key, t))
        ui::setButtonText(b, t);
}

void buttonCaption(QPushButton* b, std::string_view key)
{
    // The button's present text goes along in cp1252 as the fallback for a missing key.
    if (b)
        ui::setButtonText(b, ButtonCaptionText(key, ui::toCp1252(b->text())));
}

void openHelp() { OpenHelpDocument(globals().ProgramDir + "salestop.htm"); }

const QCursor& handCursor()
{
    // Filled on the first call and not at program start, because a QCursor needs the running
    // application. ProgramDir must be set by then, as a later change no longer has an effect.
    static std::optional<QCursor> cursor;
    if (!cursor) {
        cursor = ui::handCursor(globals().ProgramDir);
    }
    return *cursor;
}

void warningBox()
{
    ui::msgBox(trimBlanks(GetMesText("Warning Message", "mes1")), ui::vbCritical | ui::vbOKOnly,
               GetMesText("Warning Title", "mes11"));
}

// ---- the sales window ----

QWidget* salesFormWidget()
{
    ui::FormHost* f = forms().SalesForm;
    // An empty slot gives null, which the helpers below turn into an empty string, false, -1 or no
    // action.
    return f ? f->ensureLoaded() : nullptr;
}

void showSalesForm()
{
    if (ui::FormHost* f = forms().SalesForm)
        f->show();
}

namespace {

// Finds a descendant by object name and type; a control of that name but another type gives null.
// The size is passed along because a string_view need not end in a zero byte.
template <class T> T* child(std::string_view name)
{
    QWidget* w = salesFormWidget();
    return w ? w->findChild<T*>(QString::fromLatin1(name.data(), static_cast<int>(name.size()))) : nullptr;
}

std::string property(const char* name)
{
    QWidget* w = salesFormWidget();
    return w ? ui::toCp1252(w->property(name).toString()) : std::string();
}

void setProperty(const char* name, const std::string& v)
{
    if (QWidget* w = salesFormWidget())
        w->setProperty(name, ui::fromCp1252(v));
}

}  // namespace

// The sales window's public members; while another window takes its slot
// (tests), the same state as widget properties.
std::string salesFormTag()
{
    if (SalesForm* f = salesForm())
        return f->Tag;
    return ui::form::tagOf(salesFormWidget());
}
std::string salesDate()
{
    if (SalesForm* f = salesForm())
        return f->strSalesDate;
    return property("strSalesDate");
}
std::string salesTime()
{
    if (SalesForm* f = salesForm())
        return f->strSalesTime;
    return property("strSalesTime");
}
void setSalesDate(const std::string& v)
{
    if (SalesForm* f = salesForm())
        f->strSalesDate = v;
    else
        setProperty("strSalesDate", v);
}
void setSalesTime(const std::string& v)
{
    if (SalesForm* f = salesForm())
        f->strSalesTime = v;
    else
        setProperty("strSalesTime", v);
}

int boxValue(std::string_view name)
{
    // Two kinds of box are tried in turn, since the window in the slot may carry either. For a
    // plain QCheckBox the check state is mapped to the same numbers: unchecked 0, checked 1,
    // partially checked 2.
    if (auto* b = child<ui::VbCheckBox>(name))
        return b->value();
    if (auto* b = child<QCheckBox>(name))
        return b->checkState() == Qt::Checked ? 1 : b->checkState() == Qt::PartiallyChecked ? 2 : 0;
    return -1;
}

void setBoxValue(std::string_view name, int value)
{
    if (auto* b = child<ui::VbCheckBox>(name))
        b->setValue(value);
    else if (auto* c = child<QCheckBox>(name))
        c->setChecked(value == 1);
}

std::string boxCaption(std::string_view name)
{
    if (auto* b = child<QAbstractButton>(name))
        return ui::toCp1252(b->text());
    return {};
}

QString periodTitle(std::string_view title, const std::string& period)
{
    // Only "X2" counts as periodic; every other period takes the daily word. With no message text,
    // period "X1" therefore ends the title in "Daily (X1)".
    const bool x2 = period == "X2";
    std::string word;
    if (!mesText("ResultULSales", x2 ? "Term" : "Daily", word))
        word = x2 ? "Periodic" : "Daily";
    return ui::fromCp1252(title) + QStringLiteral(" \u2013 ") + ui::fromCp1252(word) + QStringLiteral(" (") +
           QString::fromStdString(period) + QLatin1Char(')');
}

bool optionSelected(std::string_view name)
{
    auto* b = child<QRadioButton>(name);
    return b && b->isChecked();
}

std::string textOf(std::string_view name)
{
    auto* t = child<QLineEdit>(name);
    return t ? ui::toCp1252(t->text()) : std::string();
}

void setTextOf(std::string_view name, const std::string& text)
{
    if (auto* t = child<QLineEdit>(name))
        t->setText(ui::fromCp1252(text));
}

}  // namespace sales
