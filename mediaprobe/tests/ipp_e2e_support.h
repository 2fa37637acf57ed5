// What the IPP end-to-end tests share: the wide-format printer's attributes,
// our documents read as ipptool lines, and test certificates.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "loopback_http_server.h"

// ipptool's lines "name (type) = values", by attribute name.
using Lines = std::map<std::string, std::string>;

// The attributes each action asks for (the library's README lists them).
extern const std::vector<std::string> kStatusAttributes;
extern const std::vector<std::string> kMediaAttributes;
extern const std::vector<std::string> kCounterAttributes;

// A large-format printer for ippeveprinter's -a: two rolls loaded, a roll
// catalogue (widths 8 to 44 in), four inks and three stored profiles
// ("M001-P1", "M002-P2" and "Baryt Qualität") under `profileBase`
// ("http://localhost:PORT"), at /profiles/M001-P1.icc, M002-P2.icc, baryt.icc.
std::string printerAttributes(const std::string& profileBase);

// The files served at those paths: an RGB, a CMYK and the RGB profile again.
LoopbackHttpServer::Handler profileFiles();

// The printer attributes of every document in a file of ours, as ipptool lines.
Lines linesOfOurs(const std::string& file);

// A self-signed certificate for "localhost" made by openssl, written as
// FOLDER/localhost.crt and FOLDER/localhost.key (the names ippeveprinter's -K
// looks for); the certificate's SHA-256 fingerprint as openssl shows it
// ("AB:CD:..."), empty when openssl failed.
std::string makeCertificate(const std::string& folder);
