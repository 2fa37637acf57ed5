// The per-user file of printer certificates trusted on first use, and its reader.
#include "unilib/certificate_pins.h"

#include <fcntl.h>
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/atomic_file.h"
#include "files/regular_file.h"
#include "unilib/host_name.h"

namespace unilib {

namespace {

constexpr std::size_t kDigestBytes = 32;
constexpr std::size_t kFingerprintChars = kDigestBytes * 3 - 1;
constexpr std::size_t kMaxKeyBytes = 300;
// Thousands of printers fit; a file beyond this is not ours.
constexpr std::size_t kMaxFileBytes = 1 << 20;
constexpr const char* kHeader =
    "# Printer certificates trusted by inkharbor, one printer per line:\n"
    "# HOST:PORT and the SHA-256 fingerprint of the certificate it showed.\n";

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string hexPairs(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        if (i > 0) {
            text += ':';
        }
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0f];
    }
    return text;
}

bool isKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyBytes) {
        return false;
    }
    for (const char c : key) {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) {
            return false;
        }
    }
    return true;
}

// Held for the read-change-write of the pins; released by the destructor.
class FileLock {
  public:
    explicit FileLock(const std::string& path)
        : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    int fd_;
};

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Makes the folder and its missing parents, private to the user.
bool makeFolder(const std::string& folder) {
    for (std::size_t at = 1; at != std::string::npos;) {
        at = folder.find('/', at + 1);
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string pinKey(const std::string& host, unsigned port) {
    const std::string lower = lowerAscii(host);
    const bool ipv6 = lower.find(':') != std::string::npos;
    return (ipv6 ? '[' + lower + ']' : lower) + ':' + std::to_string(port);
}

std::string certificateFingerprint(std::string_view der) {
    unsigned char digest[kDigestBytes] = {};
    if (gnutls_hash_fast(GNUTLS_DIG_SHA256, der.data(), der.size(), digest) != 0) {
        return {};
    }
    return hexPairs(digest, kDigestBytes);
}

std::optional<std::string> parseFingerprint(std::string_view text) {
    unsigned char bytes[kDigestBytes] = {};
    std::size_t count = 0;
    const bool colons = text.size() == kFingerprintChars;
    if (!colons && text.size() != kDigestBytes * 2) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < text.size(); i += colons ? 3 : 2) {
        const int high = hexValue(text[i]);
        const int low = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        if (high < 0 || low < 0 || (colons && i + 2 < text.size() && text[i + 2] != ':')) {
            return std::nullopt;
        }
        bytes[count++] = static_cast<unsigned char>(high * 16 + low);
    }
    return hexPairs(bytes, kDigestBytes);
}

bool parsePinFile(std::string_view text, PinMap& pins, int& badLine) {
    pins.clear();
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        const std::string_view value =
            space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        const auto fingerprint = parseFingerprint(value);
        if (!isKey(key) || !fingerprint || *fingerprint != value ||
            !pins.emplace(std::string(key), *fingerprint).second) {
            badLine = number;
            pins.clear();
            return false;
        }
    }
    return true;
}

std::string formatPinFile(const PinMap& pins) {
    std::string text = kHeader;
    for (const auto& [key, fingerprint] : pins) {
        text += key + ' ' + fingerprint + '\n';
    }
    return text;
}

std::string defaultPinFilePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config != nullptr && config[0] == '/') {
        folder = config;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        folder = std::string(home) + "/.config";
    } else {
        return {};
    }
    return folder + "/inkharbor/printer-certificates";
}

CertificatePins::CertificatePins(std::string path) : path_(std::move(path)) {}

bool CertificatePins::read(PinMap& pins, std::string& reason) const {
    pins.clear();
    if (path_.empty()) {
        return true;  // nowhere to keep pins: nothing is pinned (update says why)
    }
    const files::ReadResult file = files::readRegularFile(path_, kMaxFileBytes);
    if (!file) {
        if (file.failure == files::ReadFailure::Missing) {
            pins.clear();
            return true;  // nothing pinned yet
        }
        reason = "the printer certificate file cannot be read: " + file.message;
        return false;
    }
    int badLine = 0;
    if (!parsePinFile(file.bytes, pins, badLine)) {
        reason = "the printer certificate file " + path_ + " is damaged at line " +
                 std::to_string(badLine) + "; no certificate is trusted until it is mended";
        return false;
    }
    return true;
}

bool CertificatePins::write(const PinMap& pins, std::string& reason) const {
    const files::WriteResult written = files::writeFileAtomically(path_, formatPinFile(pins), 0600);
    if (!written) {
        reason = "the printer certificate could not be recorded: " + written.message;
        return false;
    }
    return true;
}

PinCheck CertificatePins::check(const std::string& key, const std::string& fingerprint,
                                std::string& pinned, std::string& reason) const {
    PinMap pins;
    if (!read(pins, reason)) {
        return PinCheck::Failed;
    }
    if (const auto found = pins.find(key); found != pins.end()) {
        pinned = found->second;
        return pinned == fingerprint ? PinCheck::Matches : PinCheck::Changed;
    }
    // First use: pinned under the lock, unless another run pinned first.
    if (!update(key, fingerprint, false, pinned, reason)) {
        return PinCheck::Failed;
    }
    return pinned == fingerprint ? PinCheck::Recorded : PinCheck::Changed;
}

bool CertificatePins::trust(const std::string& key, const std::string& fingerprint,
                            std::string& reason) const {
    std::string pinned;
    return update(key, fingerprint, true, pinned, reason);
}

bool CertificatePins::update(const std::string& key, const std::string& fingerprint, bool replace,
                             std::string& pinned, std::string& reason) const {
    if (path_.empty()) {
        reason = "no place for the printer certificate file (neither XDG_CONFIG_HOME nor HOME is set)";
        return false;
    }
    if (!makeFolder(folderOf(path_))) {
        reason = "the folder of the printer certificate file cannot be made: " +
                 std::string(std::strerror(errno));
        return false;
    }
    const FileLock lock(path_ + ".lock");
    if (!lock.held()) {
        reason = "the printer certificate file cannot be locked: " + std::string(std::strerror(errno));
        return false;
    }
    PinMap pins;
    if (!read(pins, reason)) {
        return false;
    }
    const auto [entry, added] = pins.emplace(key, fingerprint);
    if (!added && !replace) {
        pinned = entry->second;
        return true;
    }
    entry->second = fingerprint;
    pinned = fingerprint;
    return write(pins, reason);
}

}  // namespace unilib
