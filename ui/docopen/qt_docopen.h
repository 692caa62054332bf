// Documents through QDesktopServices: an existing file or folder opens as
// a file URL; a missing one, or one no program on the desktop can show,
// opens nothing (and open() says so).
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
