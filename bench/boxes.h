// Message boxes in a benchmark run: each is recorded and answered, and a run
// that showed one failed.
#pragma once

#include <cstdio>
#include <memory>

#include "msgbox/msgbox.h"

namespace kvbench {

// Records every box and answers it with OK, so that a run never waits.
inline std::unique_ptr<ui::ScriptedMessageBoxes> recordBoxes()
{
    auto boxes = std::make_unique<ui::ScriptedMessageBoxes>(ui::ScriptedMessageBoxes::Unscripted::Record);
    boxes->answerRestWith(ui::vbOK);
    return boxes;
}

// Prints the first box the run showed; true when there was one.
inline bool reportUnexpectedBox(const ui::ScriptedMessageBoxes& boxes)
{
    if (boxes.boxes().empty())
        return false;
    std::printf("unexpected box: %s\n", boxes.boxes()[0].text.c_str());
    return true;
}

}  // namespace kvbench
