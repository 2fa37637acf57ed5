// The engine's rule for exceptions: none leaves it; an operation reports one as its error.
#pragma once

#include "daoengine/DaoError.h"

namespace dao::detail {

// The error that the exception being handled stands for. Only to be called
// inside a catch block; each public operation of the engine ends in one.
DaoError caughtError() noexcept;

}  // namespace dao::detail
