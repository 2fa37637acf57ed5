// An IPP answer rendered as one XML document.
#pragma once

#include <cups/ipp.h>

#include <cstddef>
#include <string>

namespace unilib {

enum class IppXmlResult { Ok, Malformed, TooLarge };

// Renders an IPP answer as one XML document (UTF-8): a root element
// "ipp-response" with the operation asked for, the IPP version, status and
// request id; one element per attribute group ("operation-attributes",
// "printer-attributes", ...); in it one element per attribute value, named
// after the attribute, with the IPP value type in "type". Several values are
// repeated elements of the same name, collection members nested elements.
// Text that is not valid UTF-8 XML text is written in Base64 with
// encoding="base64". An attribute name that cannot be an XML element name
// makes the answer Malformed; a document beyond maxBytes is TooLarge.
IppXmlResult renderIppXml(ipp_t* answer, ipp_op_t operation, std::size_t maxBytes,
                          std::string& xml);

}  // namespace unilib
