/*
 * Turns a file dialog request into a configured Qt dialog, runs it modally and hands the chosen
 * file back as a Windows path with its title. Folders and names go to native form on the way in
 * and back to Windows form on the way out. The dialog subclass adds the folder check when the user
 * accepts, and the aboutToShow hook sees the dialog fully set up.
 */
#include "filedlg/qt_filedlg.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>

#include "cursor/cursor.h"
#include "plat/path.h"
#include "plat/qt_ansi.h"

namespace ui {
namespace {

// Bits of the request's flags. The save set 0x0806 contains 0x800 and 0x2; the open set 0x2804
// contains 0x800 but not 0x1000, so opening accepts a new name in an existing folder.
constexpr int kOverwritePrompt = 0x2;
constexpr int kPathMustExist = 0x800;
constexpr int kFileMustExist = 0x1000;

class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* parent, const QString& caption, int flags) : QFileDialog(parent, caption), flags_(flags) {}

    // Returning without the base call keeps the dialog open for another try. The file itself may
    // be missing here: only its folder is checked, and a chosen folder passes on to Qt's own
    // handling.
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && (flags_ & kPathMustExist)) {
            const QFileInfo fi(files.first());
            if (!fi.isDir() && !QFileInfo(fi.absolutePath()).isDir()) {
                QMessageBox::warning(this, windowTitle(),
                                     tr("%1\nPath does not exist.\nCheck the path and try again.")
                                         .arg(QDir::toNativeSeparators(fi.absolutePath())));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    int flags_;
};

// Tries the requested folder, then the program's current directory, then Qt's, so the dialog gets
// a starting folder even when the request names none or a missing one.
QString nativeFolder(const std::string& windowsFolder)
{
    if (!windowsFolder.empty()) {
        if (auto n = plat::toNative(windowsFolder, plat::PathMode::Existing);
            n && QFileInfo(QString::fromStdString(*n)).isDir())
            return QString::fromStdString(*n);
    }
    if (auto n = plat::toNative(plat::currentDirectory(), plat::PathMode::Existing))
        return QString::fromStdString(*n);
    return QDir::currentPath();
}

}  // namespace

QString qtFilterOf(const std::string& filter)
{
    const QStringList parts = plat::fromAnsi(filter).split('|');
    QStringList out;
    // Takes the parts in pairs, so a last description without a pattern is dropped. "All|*.*"
    // becomes "All (*)", and "A|*.x;*.y" becomes "A (*.x *.y)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList pats;
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            // For Qt "*.*" would demand a dot in the name; "*" also matches names without one.
            pats << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
        }
        out << parts[i] + " (" + pats.join(' ') + ")";
    }
    return out.join(";;");
}

FileDialogResult QtFileDialogs::show(const FileDialogRequest& req)
{
    QString caption = plat::fromAnsi(req.caption);
    if (caption.isEmpty())
        caption = req.save ? QStringLiteral("Save As") : QStringLiteral("Open");
    FileDialog dlg(QApplication::activeWindow(), caption, req.flags);
    // Qt's own widgets are needed for the accept() check and for the tree view looked up below.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !(req.flags & kOverwritePrompt));
    dlg.setViewMode(QFileDialog::Detail);
    if (!req.filter.empty())
        dlg.setNameFilter(qtFilterOf(req.filter));
    dlg.setAcceptMode(req.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(!req.save && (req.flags & kFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!req.defaultExt.empty())
        dlg.setDefaultSuffix(plat::fromAnsi(req.defaultExt));
    dlg.setDirectory(nativeFolder(req.initialDir));
    // A bare name is selected as it stands; one with a folder must become a native path first, and
    // is left out when it can't be converted.
    if (!req.fileName.empty()) {
        if (req.fileName.find_first_of("\\/") == std::string::npos) {
            dlg.selectFile(plat::fromAnsi(req.fileName));
        } else if (auto n = plat::toNative(req.fileName)) {
            dlg.selectFile(QString::fromStdString(*n));
        }
    }
    // Wide enough for the name, size, type and date columns.
    QSize size = dlg.sizeHint().expandedTo(QSize(820, 480));
    if (QScreen* s = QGuiApplication::primaryScreen())
        size = size.boundedTo(s->availableGeometry().size());
    dlg.resize(size);
    if (auto* tree = dlg.findChild<QTreeView*>()) {
        // The name takes the room the size, type and date leave; those fit
        // their contents as the folder is read.
        QHeaderView* h = tree->header();
        h->setStretchLastSection(false);
        h->setMinimumSectionSize(60);
        h->setSectionResizeMode(QHeaderView::ResizeToContents);
        h->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    const bool busy = BusyCursor::active();
    // A busy cursor would stay over the dialog, so an arrow is pushed on Qt's override stack and
    // popped once after exec().
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    if (aboutToShow)
        aboutToShow(&dlg);
    const int answer = dlg.exec();
    if (busy)
        QGuiApplication::restoreOverrideCursor();
    FileDialogResult r;
    // Both fields stay empty when the user cancels.
    if (answer != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return r;
    r.path = plat::toWindows(dlg.selectedFiles().first().toStdString());
    const auto cut = r.path.find_last_of('\\');
    r.title = cut == std::string::npos ? r.path : r.path.substr(cut + 1);
    return r;
}

}  // namespace ui
