// Which stored profile an IPP printer lists for a media key, and where it may be fetched from.
#pragma once

#include <cups/ipp.h>

#include <cstdint>
#include <optional>
#include <string>

namespace unilib {

// The name a stored profile must have for a media key and paper mode:
// "KEY-MODE", or "KEY" when there is no paper mode; empty when neither is
// given (then the printer's first profile is taken).
std::string wantedProfileName(const std::string& mediaKey, const std::string& paperMode);

// The profile-url of the printer-icc-profiles entry whose profile-name is
// `name` (the first entry when name is empty). Nothing when there is none.
std::optional<std::string> findProfileUrl(ipp_t* answer, const std::string& name);

// Where a profile is fetched from.
struct ProfileLocation {
    std::string host;  // as the URL writes it
    std::uint16_t port = 80;
    std::string path;  // with its query, without fragment
};

// Accepts "http://HOST[:PORT]/PATH" only when HOST is the printer's own: the
// host named in its address (any case) or the IPv4 address that host stands
// for. A printer must not make us fetch from anywhere else, and names it
// sends are never looked up.
std::optional<ProfileLocation> profileLocation(const std::string& url,
                                               const std::string& printerHost,
                                               const std::string& printerIpv4);

}  // namespace unilib
