// The transfer loop shared by both protocols: the reasons for answers that did not arrive whole.
#include "unilib/answer_transfer.h"

#include "unilib/answer_reader.h"
#include "unilib/unilib.h"

namespace unilib {

namespace {

// A TLS record (handshake or alert) where an HTTP answer should start.
bool looksLikeTls(std::string_view start) {
    return start.size() >= 2 && (start[0] == '\x15' || start[0] == '\x16') && start[1] == '\x03';
}

}  // namespace

int unfinishedAnswer(int result, std::string_view start, int timeoutSeconds) {
    if ((result == UNILIB_INCOMPLETE_ANSWER || result == UNILIB_MALFORMED_ANSWER) &&
        looksLikeTls(start)) {
        return fail(result, "the printer speaks only TLS on this port (use ipps://)");
    }
    switch (result) {
        case UNILIB_TIMED_OUT:
            return fail(result, "the printer did not finish its answer within " +
                                    std::to_string(timeoutSeconds) + " s");
        case UNILIB_INCOMPLETE_ANSWER:
            return fail(result, start.empty()
                                    ? "the printer closed the connection without answering"
                                    : "the printer closed the connection before its answer was "
                                      "complete");
        case UNILIB_ANSWER_TOO_LARGE:
            return fail(result, "the printer's answer is larger than " +
                                    std::to_string(AnswerReader::kMaxBodyBytes >> 20) + " MiB");
        default:
            break;
    }
    return fail(result, "the printer's answer is not valid HTTP");
}

}  // namespace unilib
