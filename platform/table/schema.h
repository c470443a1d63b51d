#pragma once
// The structure of a table: its fields in order.
#include <QString>
#include <QList>

namespace tbl {

struct FieldDef {
    QString name;        // as stored, compared without regard to case
    char type = 'C';     // C N F D L M I B Y T V Q W G (0 for the hidden _NullFlags)
    int length = 0;      // bytes in the record (C: characters, N: positions)
    int decimals = 0;
    bool nullable = false;   // has a bit in _NullFlags
    bool binary = false;     // C/M marked binary (no code page translation)
    bool system = false;     // hidden system field such as _NullFlags

    static FieldDef text(const QString &n, int len) { return {n, 'C', len, 0}; }
    static FieldDef number(const QString &n, int len, int dec) { return {n, 'N', len, dec}; }
    static FieldDef date(const QString &n) { return {n, 'D', 8, 0}; }
    static FieldDef logical(const QString &n) { return {n, 'L', 1, 0}; }
    static FieldDef memo(const QString &n) { return {n, 'M', 4, 0}; }
    static FieldDef integer(const QString &n) { return {n, 'I', 4, 0}; }
    static FieldDef dateTime(const QString &n) { return {n, 'T', 8, 0}; }
};

class Schema {
public:
    Schema() = default;
    Schema(std::initializer_list<FieldDef> f) : m_fields(f) {}
    explicit Schema(QList<FieldDef> f) : m_fields(std::move(f)) {}

    // Visible fields only (system fields such as _NullFlags are not listed).
    const QList<FieldDef> &fields() const { return m_fields; }
    int size() const { return int(m_fields.size()); }
    const FieldDef &at(int i) const { return m_fields.at(i); }
    // Index of the field named `name` (any case), or -1.
    int indexOf(const QString &name) const;
    void append(const FieldDef &f) { m_fields.append(f); }

private:
    QList<FieldDef> m_fields;
};

} // namespace tbl
