// Start-up of every program: the command tail, the show state handed down by
// the parent, and the platform settings.
#pragma once

#include <string>

namespace plat {

// First call in every main(): remembers the command tail, consumes
// KAVORA_SHOW (so it does not leak to grandchildren), loads the settings.
void init(int argc, char** argv);

// argv[1..] joined with single blanks ("" when there is none).
std::string commandTail();
// False when the program got no argument at all: an empty command line
// differs from a blank one.
bool commandTailPresent();

enum class Show { Hide, Show };

// The show state the parent asked for (KAVORA_SHOW=hide|show; default Show).
Show startShowState();
// True exactly once: whether the first top-level window may be shown. Later
// windows always show; only the first obeys a "hide" start.
bool consumeFirstWindowShow();

}  // namespace plat
