// The simulated printer's server: one loopback port, one request per connection.
#pragma once

#include "simulator_options.h"

namespace simulator {

// Listens on the loopback address of the options, answers one request per
// connection, one connection at a time, and returns after the lifetime or the
// number of connections ran out. Prints "listening on ADDRESS:PORT" once the
// port is open. Returns the process exit code.
int runPrinterServer(const SimulatorOptions& options);

}  // namespace simulator
