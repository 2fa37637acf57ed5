// One HTTP request and its answer through the connection callbacks, and the request texts.
#pragma once

#include <string>
#include <string_view>

#include "unilib/answer_transfer.h"
#include "unilib/printer_exchange.h"

namespace unilib {

// One HTTP answer as received: its status, where a redirect points, and its
// body after de-chunking.
struct HttpAnswer {
    int status = 0;
    std::string location;
    std::string body;
};

// Connects through the callbacks, sends the request text, reads one answer
// (Content-Length, chunked or until close) within the time-out, and
// disconnects. UNILIB_OK whatever the HTTP status; a failure result when the
// answer could not be had whole.
int httpExchange(const Connection& connection, const RequestText& request, HttpAnswer& answer);

// Request texts. hostField is the Host header's value ("name:port").
std::string httpPost(const std::string& hostField, const std::string& path,
                     std::string_view contentType, std::string_view body);
std::string httpGet(const std::string& hostField, const std::string& path);

}  // namespace unilib
