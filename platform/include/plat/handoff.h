// Handing an open file descriptor to another process: it travels by
// SCM_RIGHTS on the same connection as that process's messages, so it
// arrives before anything posted after it.
#pragma once

#include <cstdint>

#include "plat/winmsg.h"

namespace plat {

// Sends a duplicate of fd to the process owning window `id`, labelled with
// `handleValue`. Never blocks; false when it could not be sent.
bool postHandle(WindowId id, int fd, std::uint32_t handleValue);

// The fd that process `ownerPid` (as the kernel reported it) handed over with
// `handleValue`, or -1. The caller owns the fd afterwards.
int takeHandedOver(std::uint32_t ownerPid, std::uint32_t handleValue);

// Closes every fd handed over to this process (all that arrived so far) and
// not taken, so no copy of another process's descriptor lingers here.
// Returns how many were closed.
int closeHandedOver();

}  // namespace plat
