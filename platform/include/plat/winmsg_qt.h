// Delivery of posted window messages into the Qt event loop.
#pragma once

namespace plat {

// Call once after the QCoreApplication exists. Messages are drained when
// the sockets are readable and dispatched one per event-loop turn, so a
// handler never runs inside another.
void enableQtMessageDelivery();

}  // namespace plat
