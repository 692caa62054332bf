// Message boxes as the windows ask for them: text, caption and a style made
// of the runtime's codes; the answer is the runtime's result code. The
// service behind it is Qt in the programs and scripted in tests.
#pragma once

#include <cstddef>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Style: one button set + one icon + one default button.
enum MsgStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};
// Results.
enum MsgResult : int { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

inline int msgButtons(int style) { return style & 15; }
inline int msgIcon(int style) { return style & 0x70; }
inline int msgDefaultIndex(int style) { return (style >> 8) & 3; }  // 0, 1, 2
// The answer of the default button (what Enter gives).
int msgDefaultResult(int style);

struct MessageBoxService {
    virtual ~MessageBoxService();
    // Texts are code page 1252 bytes; returns one of MsgResult.
    virtual int show(std::string_view textCp1252, std::string_view captionCp1252, int style) = 0;
};

// The process-wide service (not owned). Without one a box is written to
// stderr and answered with its default button.
void setMessageBoxService(MessageBoxService* service);
MessageBoxService* messageBoxService();
int msgBox(std::string_view text, int style = vbOKOnly, std::string_view caption = {});

// Installs a service for a scope and puts the previous one back.
class ScopedMessageBoxService {
public:
    explicit ScopedMessageBoxService(MessageBoxService* service);
    ~ScopedMessageBoxService();
    ScopedMessageBoxService(const ScopedMessageBoxService&) = delete;
    ScopedMessageBoxService& operator=(const ScopedMessageBoxService&) = delete;

private:
    MessageBoxService* previous_;
};

// Test double: records every box and answers from a queue. A box with no
// answer left is an error: by default it throws UnscriptedBox (the test
// fails); in Record mode it is noted in errors() and answered with the
// default button (for code where an exception must not pass, e.g. Qt slots).
struct UnscriptedBox : std::logic_error {
    using std::logic_error::logic_error;
};

class ScriptedMessageBoxes : public MessageBoxService {
public:
    enum class Unscripted { Throw, Record };
    struct Box {
        std::string text, caption;
        int style = 0;
        int answer = 0;
    };

    // Installs itself as the service (the previous one comes back on destruction).
    explicit ScriptedMessageBoxes(Unscripted mode = Unscripted::Throw);
    ~ScriptedMessageBoxes() override;

    ScriptedMessageBoxes& answer(int result);  // queued, used in order
    // Every box with no queued answer gets `result` (no error).
    ScriptedMessageBoxes& answerRestWith(int result);

    int show(std::string_view textCp1252, std::string_view captionCp1252, int style) override;

    const std::vector<Box>& boxes() const { return boxes_; }
    const std::vector<std::string>& errors() const { return errors_; }
    std::size_t pending() const { return answers_.size(); }  // queued answers not yet used
    void clear();

private:
    Unscripted mode_;
    std::deque<int> answers_;
    int rest_ = 0;
    std::vector<Box> boxes_;
    std::vector<std::string> errors_;
    ScopedMessageBoxService scope_;
};

// The system beep, through a hook tests can count. beep() calls the hook when
// one is set, else the default beeper (the Qt layer installs one).
using BeepFn = void (*)();
void beep();
void setBeepHook(BeepFn hook);         // nullptr: back to the default
void setDefaultBeeper(BeepFn beeper);  // for the Qt layer
// Counts every beep() since the last reset, whatever sounds it.
int beepCount();
void resetBeepCount();

}  // namespace ui
