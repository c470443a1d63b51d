#include "platform/text/error.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A layer's own error, as the table or report engine derives one.
class LayerError : public text::Error {
public:
    LayerError(int kind, const QString &message) : text::Error(message), m_kind(kind) {}
    int kind() const { return m_kind; }

private:
    int m_kind;
};

// Whatever a layer throws reaches the user as its Italian message, accents
// whole; foreign exceptions give their what() read as UTF-8.
TEST(ErrorMessage, OfEveryKindOfException)
{
    const QString accented = QStringLiteral("La tabella \"modulocambiale\" è già aperta: perché?");
    struct Case {
        const char *what;
        std::function<void()> thrower;
        QString expected;
    };
    const Case cases[] = {
        {"base error", [&] { throw text::Error(accented); }, accented},
        {"derived error", [&] { throw LayerError(3, accented); }, accented},
        {"standard error, UTF-8", [] { throw std::runtime_error("Impossibilità di scrivere"); },
         QStringLiteral("Impossibilità di scrivere")},
        {"standard error, empty", [] { throw std::logic_error(""); }, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.thrower();
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::exception &e) {
            EXPECT_EQ(text::errorMessage(e), c.expected);
        }
    }
}

TEST(ErrorMessage, BaseErrorIsARuntimeErrorWithTheSameText)
{
    try {
        throw LayerError(1, QStringLiteral("Quota già pagata"));
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Quota già pagata"));
        EXPECT_EQ(dynamic_cast<const LayerError &>(e).kind(), 1);
    }
}

} // namespace
