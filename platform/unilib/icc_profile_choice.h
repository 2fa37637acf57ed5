// Which stored profile an IPP printer lists for a media key, and where it may be fetched from.
#pragma once

#include <cups/ipp.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace unilib {

// The name a stored profile must have for a media key and paper mode:
// "KEY-MODE", or "KEY" when there is no paper mode; empty when neither is
// given (then the printer's first profile is taken). Key and mode are the
// callers' Latin-1 text; the name is UTF-8, as IPP names are.
std::string wantedProfileName(const std::string& mediaKey, const std::string& paperMode);

// The profile-url of the printer-icc-profiles entry whose profile-name is
// `name` (the first entry when name is empty). Nothing when there is none.
std::optional<std::string> findProfileUrl(ipp_t* answer, const std::string& name);

// Where a profile is fetched from.
struct ProfileLocation {
    bool tls = false;  // https
    std::string host;  // as the URL writes it (an IPv6 address without brackets)
    std::uint16_t port = 80;
    std::string path;  // with its query, without fragment
};

// Accepts "http://HOST[:PORT]/PATH" from a printer reached in plain IPP and
// "https://..." from one reached over TLS, only when HOST is the printer's
// own: the host named in its address (any case) or an address that host
// stands for. A printer must not make us fetch from anywhere else nor with
// less protection than it was reached with, and names it sends are never
// looked up.
std::optional<ProfileLocation> profileLocation(const std::string& url, bool tls,
                                               const std::string& printerHost,
                                               const std::vector<std::string>& printerAddresses);

}  // namespace unilib
