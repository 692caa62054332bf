// The clipboard service on QClipboard (the system clipboard).
#pragma once

#include "clipboard/clipboard.h"

namespace ui {

class QtClipboard : public ClipboardService {
public:
    std::string text() override;
    bool setText(std::string_view cp1252) override;
    void clear() override;
};

}  // namespace ui
