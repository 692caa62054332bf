#include "cursor/cursor.h"

#include <QPixmap>

#include "plat/path.h"

namespace ui {

QCursor handCursor(const std::string& programDir)
{
    if (auto native = plat::toNative(programDir + "hand.ico", plat::PathMode::Existing)) {
        QPixmap p(QString::fromStdString(*native));
        if (!p.isNull())
            return QCursor(p, 0, 0);
    }
    return QCursor(Qt::PointingHandCursor);
}

}  // namespace ui
