// The transfer loop shared by both protocols: connect, send, receive until the answer is whole, disconnect.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

#include "unilib/printer_exchange.h"
#include "unilib/socket_guard.h"

namespace unilib {

// Connects through the callbacks, sends `request` and hands every piece that
// arrives to `reader` (AnswerReader for the printer protocol, HttpAnswerReader
// for IPP) until its framing says the answer is whole or the printer closes;
// disconnects in every case. UNILIB_OK when the reader holds a complete
// answer, otherwise the failure. Each receive is bounded by the socket's
// time-out; the overall time-out bounds a printer that keeps trickling bytes.
template <class Reader>
int transferAnswer(const Connection& connection, std::string_view request, Reader& reader) {
    using State = typename Reader::State;
    constexpr int kPieceBytes = 4096;
    const auto giveUp =
        std::chrono::steady_clock::now() + std::chrono::seconds(connection.timeoutSeconds);

    SocketGuard socket(connection.disconnect);
    if (connection.connect(socket.address(), connection.host.c_str(),
                           static_cast<int32_t>(connection.port), nullptr,
                           connection.timeoutSeconds, connection.timeoutSeconds) != 1) {
        return UNILIB_CONNECT_FAILED;
    }
    if (connection.send(socket.socket(), request.data(), nullptr,
                        static_cast<int32_t>(request.size())) != 1) {
        return UNILIB_SEND_FAILED;
    }
    State state = State::Reading;
    char piece[kPieceBytes];
    while (state == State::Reading) {
        int32_t count = 0;
        if (connection.receive(socket.socket(), piece, kPieceBytes, &count) != 1 || count < 0 ||
            count > kPieceBytes) {
            return UNILIB_RECEIVE_FAILED;
        }
        state = count == 0 ? reader.finish() : reader.feed(piece, static_cast<std::size_t>(count));
        if (state == State::Reading && std::chrono::steady_clock::now() > giveUp) {
            return UNILIB_TIMED_OUT;
        }
    }
    switch (state) {
        case State::Complete:
            return UNILIB_OK;
        case State::Incomplete:
            return UNILIB_INCOMPLETE_ANSWER;
        case State::TooLarge:
            return UNILIB_ANSWER_TOO_LARGE;
        default:
            return UNILIB_MALFORMED_ANSWER;
    }
}

}  // namespace unilib
