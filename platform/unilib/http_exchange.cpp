#include "unilib/http_exchange.h"

#include <chrono>

#include "unilib/http_answer_reader.h"
#include "unilib/socket_guard.h"

namespace unilib {

namespace {

constexpr int kPieceBytes = 4096;

int failureOf(HttpAnswerReader::State state) {
    switch (state) {
        case HttpAnswerReader::State::Incomplete:
            return UNILIB_INCOMPLETE_ANSWER;
        case HttpAnswerReader::State::TooLarge:
            return UNILIB_ANSWER_TOO_LARGE;
        default:
            return UNILIB_MALFORMED_ANSWER;
    }
}

}  // namespace

int httpExchange(const Connection& connection, std::string_view request, HttpAnswer& answer) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(connection.timeoutSeconds);

    SocketGuard socket(connection.disconnect);
    const int32_t connected =
        connection.connect(socket.address(), connection.host.c_str(),
                           static_cast<int32_t>(connection.port), nullptr,
                           connection.timeoutSeconds, connection.timeoutSeconds);
    if (connected != 1) {
        return UNILIB_CONNECT_FAILED;
    }
    if (connection.send(socket.socket(), request.data(), nullptr,
                        static_cast<int32_t>(request.size())) != 1) {
        return UNILIB_SEND_FAILED;
    }

    // The socket's own time-out bounds each receive; giveUp bounds a server
    // that keeps sending (a trickle, or a chunked body without end).
    HttpAnswerReader reader;
    HttpAnswerReader::State state = HttpAnswerReader::State::Reading;
    char piece[kPieceBytes];
    while (state == HttpAnswerReader::State::Reading) {
        int32_t count = 0;
        const int32_t received = connection.receive(socket.socket(), piece, kPieceBytes, &count);
        if (received != 1 || count < 0 || count > kPieceBytes) {
            return UNILIB_RECEIVE_FAILED;
        }
        state = count == 0 ? reader.finish()
                           : reader.feed(piece, static_cast<std::size_t>(count));
        if (state == HttpAnswerReader::State::Reading && Clock::now() > giveUp) {
            return UNILIB_TIMED_OUT;
        }
    }
    if (state != HttpAnswerReader::State::Complete) {
        return failureOf(state);
    }
    answer.status = reader.statusCode();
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
