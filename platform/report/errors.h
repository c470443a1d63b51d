#pragma once
// Errors of the report engine and the printer services: a ReportError with
// an Italian message and a kind. Errors of the file layer met while a
// layout is read or rewritten pass through as tbl::TableError.
#include "platform/text/error.h"

namespace report {

class ReportError : public text::Error {
public:
    enum class Kind {
        Layout,         // the layout (file or source) is not a sound layout
        Source,         // a layout source does not compile (file and line in the message)
        Expression,     // a field or "print when" expression cannot be evaluated
        Image,          // a picture's image file is missing or unreadable
        UnknownPrinter, // no installed printer has that name
        NoPrinter,      // no printer is installed, or none is current
        Printer,        // the printer (or the PDF file) refused the job
        Data,           // the driving table cannot give its rows (order tag, ...)
    };
    ReportError(Kind kind, const QString &message)
        : text::Error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace report
