// The common file dialog as the windows use it: a "description|pattern"
// filter list, the runtime's flags, an initial folder and name; the answer
// is the full Windows-form path and its file title, both "" when cancelled.
// Qt in the programs, scripted in tests.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace ui {

constexpr int cdlOpenFlags = 0x2804;  // create prompt, path must exist, no read-only box
constexpr int cdlSaveFlags = 0x0806;  // path must exist, no read-only box, confirm overwrite

struct FileDialogRequest {
    bool save = false;
    std::string filter;      // "Command files (*.cmd)|*.cmd|All|*.*"
    int flags = 0;
    std::string initialDir;  // Windows form
    std::string fileName;    // initial name
    std::string caption;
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
        return r;
    }
    const std::vector<FileDialogRequest>& requests() const { return requests_; }

private:
    std::deque<std::string> answers_;
    std::vector<FileDialogRequest> requests_;
};

}  // namespace ui
