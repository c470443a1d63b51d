#include "platform/expr/expr.h"
#include "platform/report/errors.h"
#include "platform/table/errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The error boundary knows only text::Error: the table, expression and
// report layers' errors all reach it as one, with their Italian message.
TEST(LayerErrors, AllDeriveFromTheOneBase)
{
    const QString message = QStringLiteral("Campo \"più\" inesistente");
    const std::function<void()> throwers[] = {
        [&] { throw tbl::TableError(tbl::TableError::Kind::NotFound, message); },
        [&] { throw expr::ExprError(message); },
        [&] { throw report::ReportError(report::ReportError::Kind::Layout, message); },
    };
    for (const auto &thrower : throwers) {
        try {
            thrower();
            ADD_FAILURE() << "nothing thrown";
        } catch (const text::Error &e) {
            EXPECT_EQ(text::errorMessage(e), message);
        }
    }
}

} // namespace
