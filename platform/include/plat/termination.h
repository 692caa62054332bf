// A request from outside to end the program (SIGTERM, SIGINT: what a close
// of the window from outside is on Windows) as an event in the Qt loop.
#pragma once

#include <functional>

class QObject;

namespace plat {

// Call once after the QCoreApplication exists. `handler` runs in the event
// loop, in the thread of `context`, once per request; it is dropped with
// `context`.
void onTerminationRequest(QObject* context, std::function<void()> handler);

}  // namespace plat
