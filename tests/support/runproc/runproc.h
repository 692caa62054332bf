// Runs a program (no shell) with extra environment entries and collects its
// exit status, stdout and stderr. For tests only.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/testing.h"

extern char** environ;

namespace kvtest {

struct RunResult {
    int status = -1;  // exit status, or -1 when it did not end normally
    std::string out, err;
};

// args[0] is the program path. `env` entries ("K=V") are added to (or replace
// those of) the current environment; "K=" with nothing after removes K.
inline RunResult runProgram(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                            const std::string& cwd = {})
{
    RunResult r;
    char outName[] = "/tmp/kvrun-out-XXXXXX";
    char errName[] = "/tmp/kvrun-err-XXXXXX";
    int outFd = ::mkstemp(outName), errFd = ::mkstemp(errName);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        bool replaced = false;
        for (const auto& x : env)
            replaced = replaced || s.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
        if (!replaced)
            envStore.push_back(s);
    }
    for (const auto& x : env)
        if (x.back() != '=')
            envStore.push_back(x);
    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string oldCwd;
    if (!cwd.empty()) {
        char buf[4096];
        oldCwd = ::getcwd(buf, sizeof buf) ? buf : "/";
        if (::chdir(cwd.c_str()) != 0)
            return r;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, outFd, 1);
    posix_spawn_file_actions_adddup2(&fa, errFd, 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (!oldCwd.empty() && ::chdir(oldCwd.c_str()) != 0)
        std::perror("chdir");
    if (rc == 0) {
        int st = 0;
        while (::waitpid(pid, &st, 0) < 0) {}
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    ::close(outFd);
    ::close(errFd);
    r.out = plat::testing::readAll(outName);
    r.err = plat::testing::readAll(errName);
    ::unlink(outName);
    ::unlink(errName);
    return r;
}

}  // namespace kvtest
