// Documents through QDesktopServices: an existing file or folder opens as
// a file URL; a web page no program on the desktop can show opens in the
// program's help window (docopen/helpwindow.h); a missing file, or another
// one nothing can show, opens nothing (and open() says so).
#pragma once

#include <QString>

#include "docopen/docopen.h"

namespace ui {

class QtDocumentOpener : public DocumentOpener {
public:
    bool open(std::string_view windowsPath) override;
    // A program of the desktop shows this file or folder.
    static bool viewerExists(const QString& nativePath);
};

}  // namespace ui
