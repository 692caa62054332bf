// The engine process's command runner: RunCommandFile on the shared cells.
#pragma once

#include <memory>
#include <string_view>

#include "command_runner.h"

namespace engine {

class SharedCells;
class Transfer;

class LinkCommandRunner : public CommandRunner {
public:
    LinkCommandRunner();
    ~LinkCommandRunner() override;
    int run(std::string_view path) override;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace engine
