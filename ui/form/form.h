// The pieces every window builds itself from: a top-level window with an
// optional menu bar over a client area sized in twips, controls named and
// placed by their design twips, the design font, menu entries found by
// name, and the Tag each control carries. Texts cross into Qt through the
// one code-page pair of plaintext.h (ui::fromCp1252 / ui::toCp1252).
#pragma once

#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QRect>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

#include "plaintext/plaintext.h"
#include "twips/twips.h"

namespace ui::form {

// ---- window shell ----

struct WindowShell {
    QWidget* window = nullptr;
    QMenuBar* bar = nullptr;  // null for a window without menus
    QWidget* client = nullptr;
};

// A top-level window `name` whose client area is clientW x clientH twips,
// fixed at that size.
WindowShell makeWindow(const char* name, double clientW, double clientH, bool withMenu,
                       Qt::WindowFlags flags = Qt::Window);
// Resizes the client area; the window's outer rectangle follows (menu bar included).
void setClientSize(WindowShell& s, double clientW, double clientH);
// Sets the window's outer height in twips; the client area takes the rest.
void setOuterHeight(WindowShell& s, double heightTwips);

// A fixed-size dialog-like window: a title bar with the system menu and
// the close box, neither minimise nor maximise.
inline constexpr Qt::WindowFlags kFixedDialogFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
// A top-level window `name` titled `caption`, fixed at that size in twips.
QWidget* newWindow(const char* name, const char* caption, int widthTwips, int heightTwips,
                   Qt::WindowFlags flags = kFixedDialogFlags);

// ---- placement ----

// Puts a control at its twips rectangle; ui::twips::twipsRect reads the
// values back as long as it stands there.
inline void place(QWidget* w, double left, double top, double width, double height)
{
    twips::setTwipsRect(w, left, top, width, height);
}

// Names a control and places it (read-back kept).
template <class W> W* place(W* w, const char* name, double l, double t, double width, double height)
{
    w->setObjectName(QString::fromLatin1(name));
    place(static_cast<QWidget*>(w), l, t, width, height);
    return w;
}

// A new control of class W on parent, named and placed (read-back kept).
template <class W> W* placed(QWidget* parent, const char* name, double l, double t, double width, double height)
{
    return place(new W(parent), name, l, t, width, height);
}

// A design rectangle in twips as whole pixels, for geometry set directly.
QRect pixelRect(double left, double top, double width, double height);

// ---- fonts ----

QFont designFont(const char* family, double points, bool bold = false);

// ---- menus ----

// A menu on the bar; the menu and its title entry both carry `name`.
QMenu* addMenu(QMenuBar* bar, const char* name, const char* caption);
QAction* addEntry(QMenu* menu, const char* name, const char* caption);
QAction* addSeparator(QMenu* menu, const char* name);
// The menu entry (or a whole menu's title entry) named `name` in the window.
QAction* menuEntry(QWidget* window, const char* name);
// Shows and enables an entry, or hides and disables it; null is ignored.
void setEntryShown(QAction* a, bool on);

// ---- the Tag ----

// The design's Tag of a control or window: free text, cp1252 like every
// other text. The kit's own controls (text box, combo, label, line, grid,
// check and option button) keep a copy in their `tag` member, which their
// adapters read; setTag keeps both in step.
void setTag(QObject* o, std::string_view cp1252);
// "" when none was set (or no object).
std::string tagOf(const QObject* o);
// Whether a Tag was set at all, even an empty one.
bool hasTag(const QObject* o);

}  // namespace ui::form
