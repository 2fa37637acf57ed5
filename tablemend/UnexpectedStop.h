// What tablemend says when an exception it cannot handle stops it.
#pragma once

namespace tablemend {

// Tells on standard error what the exception being handled was ("out of
// memory", ...). Only to be called inside a catch block.
void reportUnexpectedStop() noexcept;

}  // namespace tablemend
