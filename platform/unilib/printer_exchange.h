// One printer-protocol request and its answer through the connection callbacks.
#pragma once

#include <string>

#include "unilib/printer_request.h"
#include "unilib/unilib.h"

namespace unilib {

// What one request needs to reach the printer.
struct Connection {
    std::string host;
    unsigned port = 0;
    int timeoutSeconds = 0;
    UnilibConnectCallback connect = nullptr;
    UnilibDisconnectCallback disconnect = nullptr;
    UnilibSendCallback send = nullptr;
    UnilibReceiveCallback receive = nullptr;
};

// Connects, sends the request, reads the whole answer and disconnects. Returns
// a Unilib result; on UNILIB_OK body holds the answer body.
int exchange(const Connection& connection, const PrinterRequest& request, std::string& body);

}  // namespace unilib
