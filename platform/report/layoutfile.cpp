#include "platform/report/layoutfile.h"

#include "platform/report/layout.h"

namespace report {

namespace {

// Sets the memo extension on the options when the file layer has the
// setting; the check is made at compile time.
template <typename Options>
bool setMemoExtension(Options &options)
{
    if constexpr (requires { options.memoExtension = QString(); }) {
        options.memoExtension = LayoutMemoExtension;
        return true;
    } else {
        return false;
    }
}

} // namespace

bool layoutMemoHasOwnExtension()
{
    tbl::OpenOptions options;
    return setMemoExtension(options);
}

std::unique_ptr<tbl::DbfFile> openLayoutFile(const QString &path, tbl::OpenOptions options)
{
    setMemoExtension(options);
    return tbl::DbfFile::open(path, options);
}

std::unique_ptr<tbl::DbfFile> createLayoutFile(const QString &path, const tbl::Schema &schema)
{
    tbl::OpenOptions options;
    options.lock = tbl::LockMode::Exclusive;
    setMemoExtension(options);
    return tbl::DbfFile::create(path, schema, options);
}

} // namespace report
