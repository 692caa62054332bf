// Every text that comes from an INI or data file is shown as plain text:
// Qt would otherwise guess rich text for a value like "<img src=...>" and
// load files or render markup. Texts are cp1252 bytes until this boundary.
#pragma once

#include <QString>
#include <string_view>

class QLabel;
class QWidget;
class QAbstractButton;

namespace ui {

QString fromCp1252(std::string_view bytes);
std::string toCp1252(const QString& text);
// The text without the characters code page 1252 lacks (instead of '?').
QString withinCp1252(const QString& text);

// A label that never interprets its text.
void setPlainText(QLabel* label, std::string_view cp1252);
void setPlainText(QLabel* label, const QString& text);
// Tool tips are rich text whenever Qt thinks so; this escapes the text.
void setPlainToolTip(QWidget* w, std::string_view cp1252);
void setPlainToolTip(QWidget* w, const QString& text);
QString plainToolTipText(const QString& text);              // the escaped form
void setCaption(QWidget* window, std::string_view cp1252);  // window title
void setButtonText(QAbstractButton* b, std::string_view cp1252);

}  // namespace ui
