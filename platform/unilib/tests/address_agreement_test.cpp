// The printer library and the socket layer judge an address text alike: what
// the library accepts the socket layer connects to, what it refuses the socket
// layer refuses too. Valid texts are all loopback, so nothing leaves the machine.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "sockets/tcp_socket.h"
#include "unilib/printer_address.h"

namespace {

TEST(AddressAgreement, LibraryAndSocketLayerAcceptTheSameTexts) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 16), 0);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    const std::uint16_t port = ntohs(address.sin_port);

    for (const char* text : {"127.0.0.1", "127.0.0.01", "127.000.000.001", "0127.0.0.1", "127.1",
                             "0x7f.0.0.1", "127.0.0.1 ", " 127.0.0.1", "127.0.0.256", "127..0.1"}) {
        const bool library = unilib::parsePrinterAddress(text).has_value();
        const sockets::Handle handle = sockets::openTcp();
        ASSERT_NE(handle, sockets::kInvalidHandle);
        const bool connected = sockets::connectTo(handle, text, port);
        EXPECT_EQ(library, connected) << text;
        if (!connected) {
            EXPECT_EQ(sockets::lastError(), EINVAL) << text;
        }
        sockets::closeHandle(handle);
    }
    close(listener);
}

}  // namespace
