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

}  // namespace engine
