// The common file dialog on Qt (Qt's own widgets, not the desktop's): the
// request's folder, name, caption, default extension and flags 0x1000 (the
// file must exist), 0x800 (its folder must exist), 0x2 (ask before
// replacing a file; no question without it); 0x4 has no effect here.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "filedlg/filedlg.h"

class QFileDialog;

namespace ui {

class QtFileDialogs : public FileDialogService {
public:
    FileDialogResult show(const FileDialogRequest& req) override;
    // Called with the dialog right before it runs.
    std::function<void(QFileDialog*)> aboutToShow;
};

// "desc|pattern|..." -> Qt's "desc (pattern);;...". The dialog shows each
// description as written (HideNameFilterDetails); the patterns are matched
// without regard to case, "*.*" matching every file.
QString qtFilterOf(const std::string& filter);

}  // namespace ui
