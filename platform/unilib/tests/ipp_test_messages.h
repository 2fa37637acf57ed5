#pragma once

// IPP messages for tests, made and read with libcups.

#include <cups/ipp.h>

#include <functional>
#include <string>
#include <vector>

#include "unilib/ipp_message.h"

namespace ipptest {

// The IPP encoding of a message.
std::string encode(ipp_t* message);

// A decoded IPP message, or empty when the bytes are none.
unilib::IppMessage decode(const std::string& bytes);

// An answer with the operation attributes every answer starts with, then
// whatever `fill` adds.
std::string answer(ipp_status_t status, int requestId,
                   const std::function<void(ipp_t*)>& fill = nullptr);

// The values of a keyword attribute of a message.
std::vector<std::string> keywords(ipp_t* message, const char* name);

// HTTP answers around a body.
std::string httpAnswer(int status, const std::string& body);
std::string chunkedHttpAnswer(int status, const std::string& body, std::size_t chunk);

}  // namespace ipptest
