#pragma once
// The error of the program's own routines in core/ (plan arithmetic on the
// tables, ...): an Italian message, caught and shown like every other layer's
// error through text::errorMessage.
#include "platform/text/error.h"

namespace core {

class ErroreCore : public text::Error {
public:
    using text::Error::Error;
};

} // namespace core
