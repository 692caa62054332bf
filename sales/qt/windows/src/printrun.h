// The sales printouts on the program's printer: the frame both printouts
// share (the set-up dialog, the wait box, the processing mode, the failure
// message) and the report header's captions.
#pragma once

#include <functional>

#include "print/printer.h"
#include "sales/printout.h"

class QWidget;

namespace sales {

// The set-up dialog (print set-up form) for owner; then the wait box goes
// and ProcMode is 50 whatever the outcome. Chosen: draw runs on the current
// printer in twips (a failure ends the drawing there) and the document is
// ended, so what was drawn is printed. Cancelled: nothing more. Failed: the
// default pointer and the [Print Dialog] ng_mes / ng_title box.
void runPrintout(QWidget* owner, const std::function<void(ui::print::Printer&)>& draw);

// The four date and time captions of the result list.
void reportHeaderCaptions(sales::GridPrintout& g);

}  // namespace sales
