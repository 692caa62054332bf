#include "docopen/qt_docopen.h"

#include "docopen/helpwindow.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include "plat/desktop.h"
#include "plat/path.h"

namespace ui {

bool QtDocumentOpener::viewerExists(const QString& file)
{
    std::vector<std::string> types;
    if (QFileInfo(file).isDir()) {
        types.emplace_back("inode/directory");
    } else {
        const QMimeType t = QMimeDatabase().mimeTypeForFile(file);
        types.push_back(t.name().toStdString());
        for (const QString& a : t.aliases())
            types.push_back(a.toStdString());
        for (const QString& a : t.allAncestors())
            types.push_back(a.toStdString());
    }
    return plat::viewerExists(types, plat::DesktopEnv::fromProcess());
}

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
    // The launcher starts without a word even when nothing can show the
    // document: a missing program is found here, so the caller can say so.
    if (!viewerExists(file)) {
        // A web page needs no browser: the program's own help window shows it.
        const QString suffix = QFileInfo(file).suffix().toLower();
        if (QFileInfo(file).isFile() && (suffix == QLatin1String("htm") || suffix == QLatin1String("html")))
            return showHelpWindow(file);
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

}  // namespace ui
