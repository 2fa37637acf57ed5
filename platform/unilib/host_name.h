// Address texts: dotted IPv4, host names, ports, and resolving a host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace unilib {

// "a.b.c.d" with each part 0..255 written without leading zeros: exactly the
// texts the socket layer's connect accepts, so that an address passes both or
// neither ("127.0.0.01" passes neither).
bool isDottedIpv4(std::string_view text);

// An IPv6 address as text, without brackets ("::1"); zone ids are refused.
bool isIpv6Literal(std::string_view text);

// A numeric address (IPv4 or IPv6 text) of this machine's loopback: 127.0.0.0/8 or ::1.
bool isLoopbackAddress(const std::string& numeric);

// A DNS host name: dot-separated labels of letters, digits and '-', the last
// one not all digits (so that a mistyped address is never looked up as a name).
bool isHostName(std::string_view text);

// ASCII letters in lower case, as host names and URI schemes compare.
std::string lowerAscii(std::string_view text);

// A port number 1..65535 written as up to five digits.
std::optional<std::uint16_t> parsePort(std::string_view text);

// "HOST[:PORT]" or "[IPV6][:PORT]" split into the host (not checked; an IPv6
// address without its brackets) and the port, defaultPort when none is
// written. Nothing when the port is not one.
std::optional<std::pair<std::string, std::uint16_t>> splitAuthority(std::string_view authority,
                                                                     std::uint16_t defaultPort);

// True when `host` (a name, or an address without brackets) names the
// printer whose address wrote `printerHost` and resolved to `addresses`: the
// same name in any case, or one of those addresses. Nothing is looked up.
bool isOwnHost(const std::string& host, const std::string& printerHost,
               const std::vector<std::string>& addresses);

// Every address a host stands for, as numeric texts in the order the system
// prefers them (IPv6 and IPv4, no repeats): a numeric address as it is, a
// host name as the system resolves it. Empty, with the resolver's reason in
// `reason`, when the name does not resolve or the text is neither.
std::vector<std::string> resolveHost(const std::string& host, std::string& reason);

}  // namespace unilib
