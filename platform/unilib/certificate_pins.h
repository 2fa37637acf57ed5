// The per-user file of printer certificates trusted on first use, and its reader.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace unilib {

// Printers' certificates are usually self-signed, so no authority vouches
// for them. As CUPS does for printers, the first certificate a printer shows
// is trusted and remembered ("pinned"); a different certificate later is
// refused until the user accepts it on purpose. The file, one printer per line:
//
//   # comment
//   localhost:8631 5F:0A:...:C3
//
// The key is the TLS endpoint, "HOST:PORT" (host in lower case, an IPv6
// address in brackets); the value the SHA-256 fingerprint of the certificate
// in upper-case hex pairs joined by colons, as `openssl x509 -fingerprint
// -sha256` shows it.
using PinMap = std::map<std::string, std::string>;

// The key of a TLS endpoint.
std::string pinKey(const std::string& host, unsigned port);

// SHA-256 of a certificate's DER bytes, written as above.
std::string certificateFingerprint(std::string_view der);

// A fingerprint as a user may type it: 64 hex digits, with or without
// colons, any case. The written form above, or nothing.
std::optional<std::string> parseFingerprint(std::string_view text);

// The file's text read into pins. False with the 1-based number of the first
// line that is neither blank, a comment nor "KEY FINGERPRINT" (a key given
// twice included): a damaged file must not be taken for one without pins.
bool parsePinFile(std::string_view text, PinMap& pins, int& badLine);
std::string formatPinFile(const PinMap& pins);

// $XDG_CONFIG_HOME/inkharbor/printer-certificates, or the same under
// ~/.config when XDG_CONFIG_HOME is not set; empty when neither is known.
std::string defaultPinFilePath();

enum class PinCheck {
    Matches,   // the pinned certificate
    Recorded,  // first use: now pinned
    Changed,   // another certificate is pinned for this endpoint
    Failed,    // the file could not be read or written
};

// The pin file at one path. Every change holds a lock beside the file, so
// two runs pinning at once lose neither pin.
class CertificatePins {
  public:
    explicit CertificatePins(std::string path);

    // Compares `fingerprint` with the pin of `key` and pins it on first use.
    // Changed leaves the pinned fingerprint in `pinned`; Failed says why in
    // `reason`.
    PinCheck check(const std::string& key, const std::string& fingerprint, std::string& pinned,
                   std::string& reason) const;
    // Pins `fingerprint` for `key`, replacing any pin: the user's deliberate
    // acceptance of a new certificate. False with `reason` when it failed.
    bool trust(const std::string& key, const std::string& fingerprint, std::string& reason) const;

  private:
    // Reads the pins; false with `reason` when the file is damaged or unreadable.
    bool read(PinMap& pins, std::string& reason) const;
    bool write(const PinMap& pins, std::string& reason) const;
    // Under the lock: pins `fingerprint` for `key` when none is pinned (or
    // always, with `replace`); `pinned` is what the file holds afterwards.
    bool update(const std::string& key, const std::string& fingerprint, bool replace,
                std::string& pinned, std::string& reason) const;

    std::string path_;
};

}  // namespace unilib
