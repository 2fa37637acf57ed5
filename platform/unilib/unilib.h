// Unilib, the printer communication library: its C interface.
#pragma once

// The library never opens a socket itself; it
// drives the four connection callbacks handed to createContext. The protocol it
// speaks over them is described in README.md next to this header.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The connection as the callbacks see it; the library only stores and passes it.
typedef intptr_t UnilibSocket;
#define UNILIB_NO_SOCKET ((UnilibSocket)-1)

typedef struct UnilibContext* UnilibHandle;

// Each callback returns 1 on success and any other value on failure.
typedef int32_t (*UnilibConnectCallback)(UnilibSocket* socket, const char* ip, int32_t port,
                                         void* reserved, int32_t sendTimeoutSeconds,
                                         int32_t receiveTimeoutSeconds);
typedef int32_t (*UnilibDisconnectCallback)(UnilibSocket* socket);
typedef int32_t (*UnilibSendCallback)(UnilibSocket socket, const char* data, void* reserved,
                                      int32_t length);
typedef int32_t (*UnilibReceiveCallback)(UnilibSocket socket, char* buffer, int32_t bufferSize,
                                         int32_t* received);

// Results. Success is always UNILIB_OK.
enum {
    UNILIB_OK = 1,
    UNILIB_INVALID_ARGUMENT = 0,
    UNILIB_CONNECT_FAILED = -1,
    UNILIB_SEND_FAILED = -2,
    UNILIB_RECEIVE_FAILED = -3,
    UNILIB_TIMED_OUT = -4,
    UNILIB_INCOMPLETE_ANSWER = -5,
    UNILIB_MALFORMED_ANSWER = -6,
    UNILIB_ANSWER_TOO_LARGE = -7,
    UNILIB_PRINTER_REFUSED = -8,
    UNILIB_OUT_OF_MEMORY = -9,
    UNILIB_PRINTER_ASLEEP = -10,
    UNILIB_NOT_SUPPORTED = -11,  // the printer's protocol has no such request
    UNILIB_NAME_NOT_RESOLVED = -12,
    UNILIB_TLS_FAILED = -13,
    UNILIB_CERTIFICATE_CHANGED = -14  // refused: not the certificate trusted for the printer
};

// ip is "a.b.c.d" or "a.b.c.d:port" for the printer protocol, or
// "ipp://HOST[:PORT][/PATH]" or "ipps://..." for an IPP printer; ip, model and
// language are Latin-1 text. UNILIB_INVALID_ARGUMENT for an address that is
// none of these, UNILIB_NAME_NOT_RESOLVED for a host name without address.
int32_t createContext(const char* ip, const char* model, const char* language,
                      UnilibConnectCallback connect, UnilibDisconnectCallback disconnect,
                      UnilibSendCallback send, UnilibReceiveCallback receive,
                      UnilibHandle* context);
// Releases a context made by createContext and sets *context to null.
void releaseContext(UnilibHandle* context);

int32_t getLibVersion(char** text, int32_t* length);

int32_t prepareToPrint(UnilibHandle context);
int32_t wakePrinter(UnilibHandle context);

// UNILIB_PRINTER_ASLEEP when the printer sleeps.
int32_t getPrinterStatus(UnilibHandle context, char** buffer, int32_t* length);
int32_t getMediaStatus(UnilibHandle context, char** buffer, int32_t* length);
int32_t getInkSystemStatus(UnilibHandle context, char** buffer, int32_t* length);
int32_t getMediaInformationCounter(UnilibHandle context, char** buffer, int32_t* length);
// reserved must be 0.
int32_t getMediaInformation(UnilibHandle context, int32_t reserved, char** buffer, int32_t* length);
int32_t getFolderCapability(UnilibHandle context, char** buffer, int32_t* length,
                            const char* folder, const char* language);
// The answer is the printer's SOAP envelope carrying the profile in Base64.
int32_t getIccProfile(UnilibHandle context, const char* mediaKey, const char* paperMode,
                      char** buffer, int32_t* length);

// Releases any text or buffer returned above and sets *buffer to null.
void deleteBuffer(char** buffer);

// Why the last call of this thread failed, as one line of UTF-8 text for a
// person ("" after a success); valid until the thread's next call.
const char* unilibFailureReason(void);

// After a call that succeeded: the attributes the printer did not report,
// joined by ", ", when it reported none of the call's main attributes (as
// print servers' queues do); "" otherwise. Valid until the next call.
const char* unilibMissingAttributes(void);

// After UNILIB_CERTIFICATE_CHANGED: the SHA-256 fingerprint of the refused
// certificate, as unilibTrustCertificate takes it; "" otherwise.
const char* unilibChangedCertificate(void);

// Trusts the TLS certificate with this SHA-256 fingerprint (64 hex digits,
// pairs optionally joined by ':') for the IPP printer at `ip` ("ipp://" or
// "ipps://HOST[:PORT]..."), replacing the one trusted before. Certificates
// are otherwise trusted on first use and a changed one is refused with
// UNILIB_CERTIFICATE_CHANGED; this is how a user accepts it on purpose.
int32_t unilibTrustCertificate(const char* ip, const char* fingerprint);

#ifdef __cplusplus
}
#endif
