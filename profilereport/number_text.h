// Numbers as the page shows them.
#pragma once

#include <string>

namespace profilereport {

// Numbers as the page shows them (C locale, '.' decimal point).
std::string fixed(double value, int decimals);
// Whole number with thin spaces between thousands: "412 350".
std::string grouped(double value);
// Full precision for the page's data-value attributes: reads back as the same double.
std::string exact(double value);

}  // namespace profilereport
