// The transfer loop shared by both protocols: connect, send, receive until the answer is whole, disconnect.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "unilib/channel.h"
#include "unilib/failure.h"
#include "unilib/printer_exchange.h"

namespace unilib {

// The request's text, made once the connection stands: its Host field
// depends on the address that answered.
using RequestText = std::function<std::string(const std::string& connectedAddress)>;

// The reason for an answer that did not arrive whole; `start` is what came first.
int unfinishedAnswer(int result, std::string_view start, int timeoutSeconds);

// Connects through the callbacks (TLS when the connection says so), sends
// the request and hands every piece that arrives to `reader` (AnswerReader
// for the printer protocol, HttpAnswerReader for IPP) until its framing says
// the answer is whole or the printer closes; disconnects in every case.
// UNILIB_OK when the reader holds a complete answer, otherwise the failure
// with its reason. Each receive is bounded by the socket's time-out; the
// overall time-out bounds connecting to every address and a printer that
// keeps trickling bytes.
template <class Reader>
int transferAnswer(const Connection& connection, const RequestText& request, Reader& reader) {
    using State = typename Reader::State;
    constexpr int kPieceBytes = 4096;
    const Deadline giveUp =
        std::chrono::steady_clock::now() + std::chrono::seconds(connection.timeoutSeconds);

    Channel channel(connection, giveUp);
    int result = channel.open();
    if (result == UNILIB_OK && connection.transport == Transport::TlsUpgrade) {
        result = channel.askUpgrade();
    }
    if (result == UNILIB_OK && connection.transport != Transport::Plain) {
        result = channel.startTls();
    }
    if (result == UNILIB_OK) {
        result = channel.send(request(channel.address()));
    }
    if (result != UNILIB_OK) {
        return result;
    }
    State state = State::Reading;
    char piece[kPieceBytes];
    std::string start;
    while (state == State::Reading) {
        int32_t count = 0;
        if (const int received = channel.receive(piece, kPieceBytes, count); received != UNILIB_OK) {
            return received;
        }
        if (start.size() < 8) {
            start.append(piece, std::min<std::size_t>(static_cast<std::size_t>(count), 8));
        }
        state = count == 0 ? reader.finish() : reader.feed(piece, static_cast<std::size_t>(count));
        if (state == State::Reading && std::chrono::steady_clock::now() > giveUp) {
            return unfinishedAnswer(UNILIB_TIMED_OUT, start, connection.timeoutSeconds);
        }
    }
    switch (state) {
        case State::Complete:
            return UNILIB_OK;
        case State::Incomplete:
            return unfinishedAnswer(UNILIB_INCOMPLETE_ANSWER, start, connection.timeoutSeconds);
        case State::TooLarge:
            return unfinishedAnswer(UNILIB_ANSWER_TOO_LARGE, start, connection.timeoutSeconds);
        default:
            return unfinishedAnswer(UNILIB_MALFORMED_ANSWER, start, connection.timeoutSeconds);
    }
}

}  // namespace unilib
