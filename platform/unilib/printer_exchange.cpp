#include "unilib/printer_exchange.h"

#include <chrono>

#include "unilib/answer_reader.h"
#include "unilib/socket_guard.h"

namespace unilib {

namespace {

constexpr int kReceivePieceBytes = 4096;
constexpr int kHttpOk = 200;
constexpr int kHttpServiceUnavailable = 503;  // the printer is asleep

int resultOf(AnswerReader::State state) {
    switch (state) {
        case AnswerReader::State::Complete:
            return UNILIB_OK;
        case AnswerReader::State::Incomplete:
            return UNILIB_INCOMPLETE_ANSWER;
        case AnswerReader::State::TooLarge:
            return UNILIB_ANSWER_TOO_LARGE;
        case AnswerReader::State::Malformed:
        case AnswerReader::State::Reading:
            break;
    }
    return UNILIB_MALFORMED_ANSWER;
}

}  // namespace

int exchange(const Connection& connection, const PrinterRequest& request, std::string& body) {
    const auto text = formatRequest(request, connection.host, connection.port);
    if (!text) {
        return UNILIB_INVALID_ARGUMENT;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(connection.timeoutSeconds);

    SocketGuard guard(connection.disconnect);
    if (connection.connect(guard.address(), connection.host.c_str(),
                           static_cast<int32_t>(connection.port), nullptr,
                           connection.timeoutSeconds, connection.timeoutSeconds) != 1) {
        return UNILIB_CONNECT_FAILED;
    }
    if (connection.send(guard.socket(), text->data(), nullptr,
                        static_cast<int32_t>(text->size())) != 1) {
        return UNILIB_SEND_FAILED;
    }

    // Each receive is bounded by the socket's time-out; the deadline bounds a
    // printer that keeps trickling bytes.
    AnswerReader reader;
    char piece[kReceivePieceBytes];
    for (;;) {
        int32_t received = 0;
        if (connection.receive(guard.socket(), piece, kReceivePieceBytes, &received) != 1 ||
            received < 0 || received > kReceivePieceBytes) {
            return UNILIB_RECEIVE_FAILED;
        }
        if (received == 0) {
            break;
        }
        const AnswerReader::State state = reader.feed(piece, static_cast<std::size_t>(received));
        if (state != AnswerReader::State::Reading) {
            return resultOf(state);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return UNILIB_TIMED_OUT;
        }
    }
    const AnswerReader::State state = reader.finish();
    if (state != AnswerReader::State::Complete) {
        return resultOf(state);
    }
    if (reader.statusCode() == kHttpServiceUnavailable) {
        return UNILIB_PRINTER_ASLEEP;
    }
    if (reader.statusCode() != kHttpOk) {
        return UNILIB_PRINTER_REFUSED;
    }
    body = reader.body();
    return UNILIB_OK;
}

}  // namespace unilib
