// Small pieces the sales views share: captioned labels and buttons, the
// drawn pictures, captions from Mes_Text.ini, the help page, the hover
// cursor and the link to the sales window's public state. Windows and
// placement in twips come from the form kit.
#pragma once

#include <QCursor>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

#include "form/form.h"
#include "vblabel/vblabel.h"

namespace ui {
class FormHost;
}

namespace sales {

// Placement kept for read-back; a fixed window without minimise or maximise box.
using ui::form::newWindow;
using ui::form::place;

ui::VbLabel* label(QWidget* parent, const char* name, const char* caption, double l, double t, double w, double h);
QPushButton* button(QWidget* parent, const char* name, const char* caption, double l, double t, double w, double h);
// The help button: a drawn help glyph, no text.
QPushButton* helpButton(QWidget* parent, const char* name, double l, double t, double w, double h);
// The pictures of the windows, drawn to size: the help glyph, a folder
// holding a report set, a report sheet with a bar chart and a pie.
QPixmap helpPicture(int side);
QPixmap folderPicture(int side);
QPixmap reportPicture(int width, int height);

// GetMesText, and whether it holds a text ("NULL" and the like do not).
bool mesText(std::string_view section, std::string_view key, std::string& out);
void captionFromMes(ui::VbLabel* l, std::string_view section, std::string_view key);
void captionFromMes(QPushButton* b, std::string_view section, std::string_view key);
// [Command Button] key unless missing.
void buttonCaption(QPushButton* b, std::string_view key);

// Opens ProgramDir & "salestop.htm"; failures are ignored.
void openHelp();
// The link cursor: ProgramDir & "hand.ico", else the pointing hand; loaded once.
const QCursor& handCursor();

// The [Warning Message] mes1 / [Warning Title] mes11 box, critical icon.
void warningBox();

// ---- the sales window's public state ----
QWidget* salesFormWidget();
void showSalesForm();
std::string salesFormTag();
std::string salesDate();
std::string salesTime();
void setSalesDate(const std::string& v);
void setSalesTime(const std::string& v);
// Check box Value (0, 1, 2) by name; -1 when the window has no such box.
int boxValue(std::string_view name);
void setBoxValue(std::string_view name, int value);
std::string boxCaption(std::string_view name);
// A report's title with its period in the report list's words
// ([ResultULSales] Daily / Term): "Department report – Periodic (X2)".
QString periodTitle(std::string_view title, const std::string& period);
bool optionSelected(std::string_view name);
std::string textOf(std::string_view name);
void setTextOf(std::string_view name, const std::string& text);

}  // namespace sales
