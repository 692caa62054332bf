/*
 * Holds the process-wide document opener and forwards paths to it; the recording opener replaces
 * it for its own lifetime.
 */
#include "docopen/docopen.h"

namespace ui {
namespace {
DocumentOpener* gOpener = nullptr;
}

DocumentOpener::~DocumentOpener() = default;

void setDocumentOpener(DocumentOpener* opener) { gOpener = opener; }
DocumentOpener* documentOpener() { return gOpener; }

bool openDocument(std::string_view windowsPath) { return gOpener ? gOpener->open(windowsPath) : false; }

// previous_ is initialised before the body overwrites gOpener, so the destructor can restore it.
RecordingDocumentOpener::RecordingDocumentOpener(bool result) : result_(result), previous_(gOpener) { gOpener = this; }

RecordingDocumentOpener::~RecordingDocumentOpener() { gOpener = previous_; }

bool RecordingDocumentOpener::open(std::string_view windowsPath)
{
    paths_.emplace_back(windowsPath);
    return result_;
}

}  // namespace ui
