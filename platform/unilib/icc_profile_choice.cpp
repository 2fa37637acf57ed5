// Which stored profile an IPP printer lists for a media key, and where it may be fetched from.
#include "unilib/icc_profile_choice.h"

#include <strings.h>

#include <string_view>

#include "unilib/host_name.h"
#include "unilib/ipp_address.h"

namespace unilib {

namespace {

constexpr std::string_view kHttp = "http://";

const char* memberString(ipp_t* profile, const char* member) {
    ipp_attribute_t* attr = ippFindAttribute(profile, member, IPP_TAG_ZERO);
    return attr != nullptr && ippGetCount(attr) == 1 ? ippGetString(attr, 0, nullptr) : nullptr;
}

}  // namespace

std::string wantedProfileName(const std::string& mediaKey, const std::string& paperMode) {
    return paperMode.empty() ? mediaKey : mediaKey + '-' + paperMode;
}

std::optional<std::string> findProfileUrl(ipp_t* answer, const std::string& name) {
    ipp_attribute_t* profiles = ippFindAttribute(answer, "printer-icc-profiles",
                                                 IPP_TAG_BEGIN_COLLECTION);
    const int count = profiles == nullptr ? 0 : ippGetCount(profiles);
    for (int i = 0; i < count; ++i) {
        ipp_t* profile = ippGetCollection(profiles, i);
        const char* profileName = memberString(profile, "profile-name");
        const char* url = memberString(profile, "profile-url");
        if (url != nullptr && (name.empty() || (profileName != nullptr && name == profileName))) {
            return std::string(url);
        }
    }
    return std::nullopt;
}

std::optional<ProfileLocation> profileLocation(const std::string& url,
                                               const std::string& printerHost,
                                               const std::string& printerIpv4) {
    if (url.size() <= kHttp.size() || strncasecmp(url.c_str(), kHttp.data(), kHttp.size()) != 0) {
        return std::nullopt;
    }
    std::string_view rest = std::string_view(url).substr(kHttp.size());
    rest = rest.substr(0, rest.find('#'));
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view authority = rest.substr(0, slash);
    ProfileLocation location;
    location.path = std::string(rest.substr(slash));
    if (!isUriPath(location.path, true)) {
        return std::nullopt;
    }
    const auto parts = splitAuthority(authority, 80);
    if (!parts) {
        return std::nullopt;
    }
    const std::string& host = parts->first;
    const bool sameName = host.size() == printerHost.size() &&
                          strcasecmp(host.c_str(), printerHost.c_str()) == 0;
    const bool sameAddress = isDottedIpv4(host) && host == printerIpv4;
    if (!sameName && !sameAddress) {
        return std::nullopt;
    }
    location.host = host;
    location.port = parts->second;
    return location;
}

}  // namespace unilib
