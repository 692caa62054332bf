// The scratch installation of a fuzzer that writes files: on tmpfs where
// there is one, since the writers sync every file they replace and on a busy
// disk one sync costs more than a whole run. Removed when the fuzzer exits.
#pragma once

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "plat/testing.h"

inline plat::testing::ScopedEnv* makeFuzzScratch()
{
    static std::string base;
    if (::access("/dev/shm", W_OK) == 0) {
        std::string t = "/dev/shm/kv-fuzz-XXXXXX";
        if (::mkdtemp(t.data())) {
            base = t;
            ::setenv("KV_TEST_TMP", t.c_str(), 1);
        }
    }
    static plat::testing::ScopedEnv* env = new plat::testing::ScopedEnv();
    std::atexit([] {
        delete env;
        if (!base.empty())
            ::rmdir(base.c_str());
    });
    return env;
}
