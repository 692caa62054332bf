/*
 * Joins the process arguments into one command tail and reads a first-show state from the
 * environment; the getters return the defaults until init has run.
 */
#include "plat/init.h"

#include <cstdlib>
#include <cstring>

#include "plat/process.h"
#include "plat/settings.h"

namespace plat {
namespace {
std::string g_tail;
bool g_tailPresent = false;
Show g_show = Show::Show;
bool g_firstShowTaken = false;
}  // namespace

void init(int argc, char** argv)
{
    g_tail.clear();
    g_tailPresent = argc > 1;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            g_tail += ' ';
        g_tail += argv[i];
    }
    // Removed from the environment once read, so processes started later do not inherit it.
    const char* show = std::getenv("KAVORA_SHOW");
    g_show = (show && std::strcmp(show, "hide") == 0) ? Show::Hide : Show::Show;
    if (show)
        ::unsetenv("KAVORA_SHOW");
    g_firstShowTaken = false;
    endWithStarter();
    (void)settings();
}

std::string commandTail() { return g_tail; }
bool commandTailPresent() { return g_tailPresent; }
Show startShowState() { return g_show; }

bool consumeFirstWindowShow()
{
    // Only the first call can answer false, when the start state is Hide.
    if (g_firstShowTaken)
        return true;
    g_firstShowTaken = true;
    return g_show == Show::Show;
}

}  // namespace plat
