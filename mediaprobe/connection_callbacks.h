// The four connection callbacks the printer library drives its TCP connection through.
#pragma once

// Each makes one socket call for its main step, returns 1 on success or the
// error code of the failing step, and prints a diagnostic on standard output.

#include "unilib/unilib.h"

namespace mediaprobe {

int32_t fnCbIO_Connect(UnilibSocket* socket, const char* ip, int32_t port, void* unused,
                       int32_t sendTimeoutSeconds, int32_t receiveTimeoutSeconds);
int32_t fnCbIO_Disconnect(UnilibSocket* socket);
int32_t fnCbIO_Send(UnilibSocket socket, const char* data, void* unused, int32_t length);
int32_t fnCbIO_Recv(UnilibSocket socket, char* buffer, int32_t bufferSize, int32_t* received);

}  // namespace mediaprobe
