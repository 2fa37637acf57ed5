// Address texts: dotted IPv4, host names, ports, and resolving a host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace unilib {

// "a.b.c.d" with each part 0..255 written without leading zeros: exactly the
// texts the socket layer's connect accepts, so that an address passes both or
// neither ("127.0.0.01" passes neither).
bool isDottedIpv4(std::string_view text);

// A DNS host name: dot-separated labels of letters, digits and '-', the last
// one not all digits (so that a mistyped address is never looked up as a name).
bool isHostName(std::string_view text);

// A port number 1..65535 written as up to five digits.
std::optional<std::uint16_t> parsePort(std::string_view text);

// "HOST[:PORT]" split into the host (not checked) and the port, defaultPort
// when none is written. Nothing when the port is not one.
std::optional<std::pair<std::string, std::uint16_t>> splitAuthority(std::string_view authority,
                                                                     std::uint16_t defaultPort);

// The dotted IPv4 address a host stands for: a dotted address as it is, a
// host name as the system resolves it (first IPv4 address). Nothing when the
// name does not resolve or the text is neither.
std::optional<std::string> resolveIpv4(const std::string& host);

}  // namespace unilib
