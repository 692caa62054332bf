// The clipboard's text as the windows use it (code page 1252 bytes). The
// Qt clipboard (ui/clipboard/qt_clipboard.h) is installed by
// installQtServices(); tests use a MemoryClipboard.
#pragma once

#include <string>
#include <string_view>

namespace ui {

struct ClipboardService {
    virtual ~ClipboardService();
    virtual std::string text() = 0;
    // False when the clipboard could not be written (its text stays).
    virtual bool setText(std::string_view cp1252) = 0;
    virtual void clear() = 0;
};

// The process-wide clipboard: the one set, else a memory clipboard of the
// process.
void setClipboardService(ClipboardService* service);
ClipboardService& clipboard();

// Test double and fallback: keeps the text in memory; installs itself for
// its scope when asked to. A failing one refuses every write.
class MemoryClipboard : public ClipboardService {
public:
    enum class Install { No, ForScope };
    explicit MemoryClipboard(Install install = Install::ForScope);
    ~MemoryClipboard() override;
    MemoryClipboard(const MemoryClipboard&) = delete;
    MemoryClipboard& operator=(const MemoryClipboard&) = delete;

    std::string text() override { return text_; }
    bool setText(std::string_view cp1252) override;
    void clear() override;
    void setFailing(bool on) { failing_ = on; }
    int writes() const { return writes_; }  // successful setText/clear calls

private:
    std::string text_;
    bool failing_ = false, installed_ = false;
    int writes_ = 0;
    ClipboardService* previous_ = nullptr;
};

}  // namespace ui
