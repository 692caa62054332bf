// The common file dialog as the windows use it: a "description|pattern"
// filter list, the runtime's flags, an initial folder and name; the answer
// is the full Windows-form path and its file title, both "" when cancelled.
// Qt in the programs (ui/filedlg/qt_filedlg.h), scripted in tests; the
// process-wide service is set as for message boxes.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace ui {

constexpr int cdlOpenFlags = 0x2804;  // create prompt, path must exist, no read-only box
constexpr int cdlSaveFlags = 0x0806;  // path must exist, no read-only box, confirm overwrite

struct FileDialogRequest {
    bool save = false;
    std::string filter;  // "Command files (*.cmd)|*.cmd|All|*.*"
    int flags = 0;
    std::string initialDir;  // Windows form
    std::string fileName;    // initial name
    std::string caption;
    std::string defaultExt;  // added after a "." to a name without extension
};

struct FileDialogResult {
    std::string path;   // Windows form; "" when cancelled
    std::string title;  // the name without its folder
};

struct FileDialogService {
    virtual ~FileDialogService() = default;
    virtual FileDialogResult show(const FileDialogRequest& req) = 0;
};

// Test double: answers from a queue (an empty path = cancelled) and keeps
// every request.
class ScriptedFileDialogs : public FileDialogService {
public:
    ScriptedFileDialogs& answer(std::string path)
    {
        answers_.push_back(std::move(path));
        return *this;
    }
    FileDialogResult show(const FileDialogRequest& req) override
    {
        requests_.push_back(req);
        FileDialogResult r;
        if (!answers_.empty()) {
            r.path = answers_.front();
            answers_.pop_front();
        }
        auto cut = r.path.find_last_of("\\/");
        r.title = cut == std::string::npos ? r.path : r.path.substr(cut + 1);
        // As the real dialog: the default extension completes a bare name.
        if (!r.title.empty() && !req.defaultExt.empty() && r.title.find('.') == std::string::npos) {
            r.path += "." + req.defaultExt;
            r.title += "." + req.defaultExt;
        }
        return r;
    }
    const std::vector<FileDialogRequest>& requests() const { return requests_; }

private:
    std::deque<std::string> answers_;
    std::vector<FileDialogRequest> requests_;
};

// The process-wide service (not owned). Never null: without one every
// dialog is answered as cancelled (and noted on stderr).
void setFileDialogService(FileDialogService* service);
FileDialogService* fileDialogService();

// Installs a service for a scope and puts the previous one back.
class ScopedFileDialogService {
public:
    explicit ScopedFileDialogService(FileDialogService* service);
    ~ScopedFileDialogService();
    ScopedFileDialogService(const ScopedFileDialogService&) = delete;
    ScopedFileDialogService& operator=(const ScopedFileDialogService&) = delete;

private:
    FileDialogService* previous_;
};

}  // namespace ui
