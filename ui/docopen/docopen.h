// Opening a document (a help page, a report, a folder) with the desktop's
// program for it. No shell and no command line: the path goes to the
// desktop as a file URL, so nothing in it can become a command. The Qt
// opener (ui/docopen/qt_docopen.h) is installed by installQtServices().
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct DocumentOpener {
    virtual ~DocumentOpener();
    // True when the document was handed to the desktop.
    virtual bool open(std::string_view windowsPath) = 0;
};

// The process-wide opener (not owned); nullptr: nothing is opened.
void setDocumentOpener(DocumentOpener* opener);
DocumentOpener* documentOpener();
// Opens an existing file or folder; false (and nothing opened) when it is
// missing or no opener is set. Callers need not look at the answer.
bool openDocument(std::string_view windowsPath);

// Test double: installs itself for its scope, records every path and
// answers `result`.
class RecordingDocumentOpener : public DocumentOpener {
public:
    explicit RecordingDocumentOpener(bool result = true);
    ~RecordingDocumentOpener() override;
    RecordingDocumentOpener(const RecordingDocumentOpener&) = delete;
    RecordingDocumentOpener& operator=(const RecordingDocumentOpener&) = delete;

    bool open(std::string_view windowsPath) override;
    void setResult(bool r) { result_ = r; }
    const std::vector<std::string>& paths() const { return paths_; }
    void clear() { paths_.clear(); }

private:
    bool result_;
    std::vector<std::string> paths_;
    DocumentOpener* previous_;
};

}  // namespace ui
