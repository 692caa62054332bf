/*
 * Runs a body in a forked child that kills itself with SIGKILL at a chosen file step, so that a
 * test can look at what a sudden death leaves behind. The scope guards below change folder
 * settings for the length of a test.
 */
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "plat/folderset.h"
#include "plat/testing.h"

namespace plat::testing {

namespace {

int gStepsLeft = 0;

void killAtStep()
{
    // Step 3 dies on the third call. A step of 0 is already past the mark, so the body runs to its
    // end.
    if (--gStepsLeft == 0)
        ::raise(SIGKILL);
}

}  // namespace

StepEnd runKilledAtFileStep(int step, const std::function<bool()>& body)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return StepEnd::Failed;
    if (pid == 0) {
        gStepsLeft = step;
        setFileStepHook(&killAtStep);
        ::_exit(body() ? 0 : 2);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return StepEnd::Failed;
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGKILL ? StepEnd::Killed : StepEnd::Failed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? StepEnd::Done : StepEnd::Failed;
}

ScopedSwapFallback::ScopedSwapFallback() { detail::setFolderSwapFallback(true); }

ScopedSwapFallback::~ScopedSwapFallback() { detail::setFolderSwapFallback(false); }

ScopedFolderSetWait::ScopedFolderSetWait(int milliseconds) { detail::setFolderSetWait(milliseconds); }

// This sets the default, not the earlier value, so nested guards would lose the outer wait.
ScopedFolderSetWait::~ScopedFolderSetWait() { detail::setFolderSetWait(detail::kFolderSetWaitMs); }

}  // namespace plat::testing
