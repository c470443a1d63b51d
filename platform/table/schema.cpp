/*
 * Finds a field's position by scanning the list in order.
 */
#include "platform/table/schema.h"

namespace tbl {

int Schema::indexOf(const QString &name) const
{
    // Among duplicate names the lowest index wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace tbl
