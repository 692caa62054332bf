/*
 * Swaps the program's file dialog service through one plain pointer, where null selects the
 * built-in fallback, so a scope can save and restore even the unset state.
 */
#include "filedlg/filedlg.h"

#include <cstdio>

namespace ui {
namespace {

struct NoFileDialogs : FileDialogService {
    FileDialogResult show(const FileDialogRequest& req) override
    {
        std::fprintf(stderr, "[file dialog] %s: no dialog service, cancelled\n", req.caption.c_str());
        return {};
    }
};

NoFileDialogs gNone;
FileDialogService* gService = nullptr;

}  // namespace

void setFileDialogService(FileDialogService* service) { gService = service; }
FileDialogService* fileDialogService() { return gService ? gService : &gNone; }

// Nested scopes must end in reverse order, since each puts back the pointer it found.
ScopedFileDialogService::ScopedFileDialogService(FileDialogService* service) : previous_(gService)
{
    gService = service;
}

ScopedFileDialogService::~ScopedFileDialogService() { gService = previous_; }

}  // namespace ui
