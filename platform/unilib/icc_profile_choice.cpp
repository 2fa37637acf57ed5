// Which stored profile an IPP printer lists for a media key, and where it may be fetched from.
#include "unilib/icc_profile_choice.h"

#include <strings.h>

#include <string_view>

#include "unilib/host_name.h"
#include "unilib/ipp_address.h"
#include "unilib/latin1.h"

namespace unilib {

namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

const char* memberString(ipp_t* profile, const char* member) {
    ipp_attribute_t* attr = ippFindAttribute(profile, member, IPP_TAG_ZERO);
    return attr != nullptr && ippGetCount(attr) == 1 ? ippGetString(attr, 0, nullptr) : nullptr;
}

}  // namespace

std::string wantedProfileName(const std::string& mediaKey, const std::string& paperMode) {
    return latin1ToUtf8(paperMode.empty() ? mediaKey : mediaKey + '-' + paperMode);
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

std::optional<ProfileLocation> profileLocation(const std::string& url, bool tls,
                                               const std::string& printerHost,
                                               const std::vector<std::string>& printerAddresses) {
    const std::string_view scheme = tls ? kHttps : kHttp;
    if (url.size() <= scheme.size() ||
        strncasecmp(url.c_str(), scheme.data(), scheme.size()) != 0) {
        return std::nullopt;
    }
    std::string_view rest = std::string_view(url).substr(scheme.size());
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
    const auto parts = splitAuthority(authority, tls ? 443 : 80);
    if (!parts) {
        return std::nullopt;
    }
    const std::string& host = parts->first;
    if (!isOwnHost(host, printerHost, printerAddresses)) {
        return std::nullopt;
    }
    location.tls = tls;
    location.host = host;
    location.port = parts->second;
    return location;
}

}  // namespace unilib
