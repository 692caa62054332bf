#include "docopen/qt_docopen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "plat/path.h"

namespace ui {

bool QtDocumentOpener::open(std::string_view windowsPath)
{
    if (windowsPath.empty())
        return false;
    auto native = plat::toNative(windowsPath, plat::PathMode::Existing);
    if (!native)
        return false;
    const QString file = QString::fromStdString(*native);
    if (!QFileInfo::exists(file))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

}  // namespace ui
