// One reset for every process-wide object of kavora: the windows and their
// context, the module states (folder globals, the open card, the lists, the
// run states, the services) and the caches (the cipher binding, kept code
// lists and line counts, the INI cache). Core cannot call up into the areas
// that sit on it, so each module adds its own reset, at static
// initialisation beside the object it resets; a module not linked in has
// nothing to reset.
#pragma once

namespace kavora {

// Windows first, so that nothing shown outlives the state it reads; caches last.
enum class ResetStage { Windows, State, Caches };

// Adds a reset to those resetProcessState runs (once each); returns true so
// that a module can register at namespace scope.
bool addProcessReset(ResetStage stage, void (*reset)());

// Every process-wide object of kavora back to its start state: what a fixture
// calls before and after its test.
void resetProcessState();

}  // namespace kavora
