// The program's own help: F1 in any of its windows, and a window of our
// own that shows a help page when the desktop has no program for web
// pages. One help window per program: another page, or F1 again, shows in
// the same window and raises it.
#pragma once

#include <QString>
#include <functional>
#include <string>

class QTextBrowser;
class QWidget;

namespace ui {

// Shows the HTML file `nativePath` (an existing file) in the help window;
// true when shown. Links inside the page and to pages beside it stay in
// the window; other links go to the desktop.
bool showHelpWindow(const QString& nativePath);
// The help window, nullptr until a page was shown.
QWidget* helpWindow();
QTextBrowser* helpBrowser();

// F1 without modifiers, aimed at any window of the program, calls `open`
// with the top-level window it was aimed at and goes no further: it is the
// window's key, no menu entry's, and no control acts on it. Installing
// again replaces `open`.
void installHelpKey(std::function<void(QWidget* window)> open);
// The page F1 opens in `window` and the windows it owns, by file name
// beside the program; an unmarked window: empty.
void setHelpPage(QWidget* window, const std::string& page);
std::string helpPageOf(const QWidget* window);

}  // namespace ui
