// Decoding of the printer's SOAP answer that carries a stored ICC profile.
#include "profile_response.h"

#include <QDomDocument>
#include <QXmlStreamReader>

namespace mediaprobe {

namespace {

// A profile answer has a handful of elements; a document tree of millions of
// them would cost far more memory than the answer's size suggests.
constexpr int kMaxElements = 1000;

bool isSafeToLoad(const QByteArray& answer) {
    QXmlStreamReader reader(answer);
    reader.setNamespaceProcessing(false);  // names are matched literally, prefix included
    int elements = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                return false;
            case QXmlStreamReader::StartElement:
                if (++elements > kMaxElements) {
                    return false;
                }
                break;
            default:
                break;
        }
    }
    return !reader.hasError();
}

}  // namespace

ProfileResponse decodeProfileResponse(const QByteArray& answer) {
    ProfileResponse response;
    QDomDocument document;
    if (!isSafeToLoad(answer) || !document.setContent(answer)) {
        return response;
    }

    QString text;
    const QDomElement envelope = document.documentElement();
    const QDomElement body = envelope.tagName() == QLatin1String("SOAP-ENV:Envelope")
                                 ? envelope.firstChildElement("SOAP-ENV:Body")
                                 : QDomElement();
    if (!body.isNull()) {
        const QDomElement result = body.firstChildElement("GET-PROFILE-RESPONSE");
        response.outcome = result.attribute("outcome");
        if (response.outcome != QLatin1String("OK")) {
            response.kind = ProfileResponse::Kind::NotOk;
            return response;
        }
        text = result.firstChildElement("ProfileContents").text();
    }
    response.profile = QByteArray::fromBase64(text.toUtf8());
    response.kind = response.profile.isEmpty() ? ProfileResponse::Kind::NoProfile
                                               : ProfileResponse::Kind::Profile;
    return response;
}

}  // namespace mediaprobe
