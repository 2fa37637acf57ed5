// One HTTP request and its answer through the connection callbacks, and the request texts.
#include "unilib/http_exchange.h"

#include "unilib/answer_transfer.h"
#include "unilib/http_answer_reader.h"

namespace unilib {

int httpExchange(const Connection& connection, const RequestText& request, HttpAnswer& answer) {
    HttpAnswerReader reader;
    const int result = transferAnswer(connection, request, reader);
    if (result != UNILIB_OK) {
        return result;
    }
    answer.status = reader.statusCode();
    answer.location = reader.location();
    answer.body = reader.takeBody();
    return UNILIB_OK;
}

std::string httpPost(const std::string& hostField, const std::string& path,
                     std::string_view contentType, std::string_view body) {
    std::string text = "POST " + path + " HTTP/1.1\r\nHost: " + hostField + "\r\nContent-Type: ";
    text += contentType;
    text += "\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n";
    text += body;
    return text;
}

std::string httpGet(const std::string& hostField, const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: " + hostField +
           "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
}

}  // namespace unilib
