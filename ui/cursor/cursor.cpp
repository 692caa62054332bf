/*
 * Loads the link cursor with a fallback, and counts nested BusyCursor objects so that only the
 * outermost one changes the pointer.
 */
#include "cursor/cursor.h"

#include <QGuiApplication>
#include <QPixmap>

#include "plat/path.h"

namespace ui {

namespace {
int gBusyDepth = 0;
}  // namespace

QCursor handCursor(const std::string& programDir)
{
    if (auto native = plat::toNative(programDir + "hand.ico", plat::PathMode::Existing)) {
        QPixmap p(QString::fromStdString(*native));
        // The hot spot is the picture's top left corner.
        if (!p.isNull())
            return QCursor(p, 0, 0);
    }
    return QCursor(Qt::PointingHandCursor);
}

BusyCursor::BusyCursor()
{
    // Two nested instances count 1, 2, 1, 0 and set the override just once.
    if (gBusyDepth++ == 0)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    if (--gBusyDepth == 0)
        QGuiApplication::restoreOverrideCursor();
}

bool BusyCursor::active() { return gBusyDepth > 0; }

}  // namespace ui
