// State of the link library shared by its export files.
#pragma once

#include "link/cells.h"
#include "plat/process.h"

namespace kv::link {

struct LibraryState {
    SharedObjects objects;
    bool opened = false;  // objects were created or opened by InitMT in this process
    plat::Process engine;
    plat::Process timer;
    int modemPort = -1;  // the modem port opened by the modem exports; -1 while closed
};

LibraryState& state();

}  // namespace kv::link
