/*
 * Hands the Qt implementation of each window service to its setter, then runs the script installer
 * last, because that one replaces the message box and file dialog services set before it.
 */
#include "services/qt_services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>

#include "clipboard/qt_clipboard.h"
#include "docopen/qt_docopen.h"
#include "filedlg/qt_filedlg.h"
#include "form/focusstyle.h"
#include "msgbox/qt_msgbox.h"
#include "print/qtprinter.h"
#include "uiscript/uiscript.h"

namespace ui {

void installQtServices()
{
    // Static, as the setters get bare addresses that must outlive this call.
    static QtMessageBoxService service;
    static QtFileDialogs dialogs;
    static QtDocumentOpener documents;
    static QtClipboard clip;
    setMessageBoxService(&service);
    setDefaultBeeper([] { QApplication::beep(); });
    setFileDialogService(&dialogs);
    setDocumentOpener(&documents);
    setClipboardService(&clip);
    print::installQtPrinters();
    form::installFocusStyle();
    // End-to-end runs answer this process's boxes, dialogs and modal
    // windows from a script instead.
    installUiScriptFromEnv(QFileInfo(QCoreApplication::applicationFilePath()).baseName().toStdString());
}

}  // namespace ui
