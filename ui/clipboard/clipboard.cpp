/*
 * Keeps the process-wide clipboard pointer and the in-memory clipboard that stands in while none
 * is set.
 */
#include "clipboard/clipboard.h"

namespace ui {
namespace {
ClipboardService* gService = nullptr;

ClipboardService& fallback()
{
    // Install::No keeps the fallback from registering itself as the set service.
    static MemoryClipboard memory(MemoryClipboard::Install::No);
    return memory;
}
}  // namespace

ClipboardService::~ClipboardService() = default;

void setClipboardService(ClipboardService* service) { gService = service; }
ClipboardService& clipboard() { return gService ? *gService : fallback(); }

MemoryClipboard::MemoryClipboard(Install install)
{
    if (install == Install::ForScope) {
        installed_ = true;
        // Saved for the destructor to put back, so nested instances must end in reverse order of
        // creation.
        previous_ = gService;
        gService = this;
    }
}

MemoryClipboard::~MemoryClipboard()
{
    if (installed_)
        gService = previous_;
}

bool MemoryClipboard::setText(std::string_view cp1252)
{
    if (failing_)
        return false;
    text_.assign(cp1252);
    ++writes_;
    return true;
}

void MemoryClipboard::clear()
{
    if (failing_)
        return;
    text_.clear();
    ++writes_;
}

}  // namespace ui
