// One printer-protocol request and its answer through the connection callbacks.
#include "unilib/printer_exchange.h"

#include "unilib/answer_reader.h"
#include "unilib/answer_transfer.h"

namespace unilib {

namespace {

constexpr int kHttpOk = 200;
constexpr int kHttpServiceUnavailable = 503;  // the printer is asleep

}  // namespace

int exchange(const Connection& connection, const PrinterRequest& request, std::string& body) {
    const auto text = formatRequest(request, connection.host, connection.port);
    if (!text) {
        return UNILIB_INVALID_ARGUMENT;
    }
    AnswerReader reader;
    const int result = transferAnswer(connection, *text, reader);
    if (result != UNILIB_OK) {
        return result;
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
