// The window services a Qt program installs once at start: message boxes,
// QApplication::beep as the beeper, file dialogs (QtFileDialogs), documents
// (QtDocumentOpener), the clipboard (QtClipboard) and the printers
// (print::installQtPrinters); an end-to-end run's script
// (KAVORA_UI_SCRIPT_<PROGRAM>) answers them instead where it is set.
#pragma once

namespace ui {

void installQtServices();

}  // namespace ui
