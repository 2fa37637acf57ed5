// One printer-protocol request and its answer through the connection callbacks.
#include "unilib/printer_exchange.h"

#include "unilib/answer_reader.h"
#include "unilib/answer_transfer.h"
#include "unilib/failure.h"
#include "unilib/http_status.h"

namespace unilib {

namespace {

constexpr int kHttpOk = 200;

}  // namespace

int exchange(const Connection& connection, const PrinterRequest& request, std::string& body) {
    const auto text = formatRequest(request, connection.host, connection.port);
    if (!text) {
        return fail(UNILIB_INVALID_ARGUMENT,
                    "a text for the printer holds a control character it cannot carry");
    }
    AnswerReader reader;
    const int result =
        transferAnswer(connection, [&text](const std::string&) { return *text; }, reader);
    if (result != UNILIB_OK) {
        return result;
    }
    if (reader.statusCode() != kHttpOk) {
        return httpStatusFailure(reader.statusCode());
    }
    body = reader.body();
    return UNILIB_OK;
}

}  // namespace unilib
