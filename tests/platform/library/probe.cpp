// A library for the loader test: one export.
extern "C" __attribute__((visibility("default"))) int probe_answer(void) { return 42; }
