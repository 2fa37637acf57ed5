// The simulated printer's answers: the operation a request names and the fixture that answers it.
#pragma once

#include <string>

#include "simulator_options.h"

namespace simulator {

// The operation a request names: the first element inside the SOAP body, or
// empty when the request does not look like one of ours.
std::string operationOf(const std::string& requestBody);

// The complete answer (status line, headers and body) the printer gives to the
// operation under the options.
std::string answerFor(const SimulatorOptions& options, const std::string& operation);

}  // namespace simulator
