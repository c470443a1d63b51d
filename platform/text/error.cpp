/*
 * Picks an exception's message by its runtime type, preferring the QString kept in Error.
 */
#include "platform/text/error.h"

namespace text {

QString errorMessage(const std::exception &error)
{
    if (auto *e = dynamic_cast<const Error *>(&error))
        return e->message();
    return QString::fromUtf8(error.what());
}

} // namespace text
