// Decoding of the printer's SOAP answer that carries a stored ICC profile.
#pragma once

#include <QByteArray>
#include <QString>

namespace mediaprobe {

// What the printer's answer to the profile request holds.
struct ProfileResponse {
    enum class Kind {
        NotXml,     // not a well-formed document we are willing to read
        NotOk,      // outcome other than "OK" (outcome holds it)
        NoProfile,  // no profile text, or text that decodes to nothing
        Profile,    // profile holds the decoded ICC profile
    };
    Kind kind = Kind::NotXml;
    QString outcome;
    QByteArray profile;
};

// Decodes the SOAP envelope: Envelope, Body, GET-PROFILE-RESPONSE (outcome),
// ProfileContents (Base64; characters outside its alphabet are skipped).
// Documents with a document type declaration are refused: a SOAP message never
// carries one, and its entities could expand without bound.
ProfileResponse decodeProfileResponse(const QByteArray& answer);

}  // namespace mediaprobe
