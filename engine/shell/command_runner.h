// What the engine does with a command file: run(path) -> result code.
#pragma once

#include <string_view>

namespace engine {

class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // path as stored in the control block (Windows form or native); returns
    // the result left in the return cell.
    virtual int run(std::string_view path) = 0;
};

// Until the executor exists: checks the header line and the command lines;
// /FF-00/ does nothing, any other command gives 71 (no serial line yet).
class ProvisionalCommandRunner : public CommandRunner {
public:
    int run(std::string_view path) override;
};

}  // namespace engine
