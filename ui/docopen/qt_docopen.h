// Documents through QDesktopServices: an existing file or folder opens as
// a file URL; a missing one opens nothing.
#pragma once

#include "docopen/docopen.h"

namespace ui {

class QtDocumentOpener : public DocumentOpener {
public:
    bool open(std::string_view windowsPath) override;
};

}  // namespace ui
