/*
 * Reads and writes the binary forms of DBF tables and their memo files, working on byte buffers
 * and record callbacks and leaving file access to the caller. A header goes through parseLayout,
 * which checks it against the file size, lays out the fields and picks the code page; the
 * resulting Layout gives the offsets at which cells are parsed or encoded. A value to be stored
 * passes through storeRule, which brings it to what the field can hold, and then encodeValue,
 * which writes the bytes. layoutForNewTable, newHeader and blankRecord build an empty table on the
 * same Layout. Memo contents live in a Memo buffer, where placeMemo chooses the block whose number
 * writeMemoPointer puts in the record. Damaged files, bad schemas and oversized values are thrown
 * as TableError with Italian messages.
 */
#include "platform/table/dbf_format.h"

#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/localtime.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace tbl::dbfformat {
namespace {

using i128 = __int128;

// Being [[noreturn]], this serves as a guard: code after a call to it may rely on the tested
// condition. The message carries the file name without its folder.
[[noreturn]] void damaged(const QString &path, const QString &why)
{
    throw TableError(TableError::Kind::Damaged,
                     QStringLiteral("La tabella \"%1\" è danneggiata: %2.").arg(QFileInfo(path).fileName(), why));
}

// The table names a code page we cannot decode: by its mark (offset 29) or
// by its dBase 7 language driver's name.
[[noreturn]] void unsupportedCodePage(const QString &path, int codePage, int mark, const QByteArray &driver)
{
    // The mark is quoted when it maps to a page, or when there is no driver name to quote instead;
    // a mark of 3 shows as 0x03.
    const QString source = text::codePageForMark(quint8(mark)) || driver.isEmpty()
                               ? QStringLiteral("indicatore 0x") + QString::number(mark, 16).rightJustified(2, QLatin1Char('0')).toUpper()
                               : QStringLiteral("driver ") + QString::fromLatin1(driver);
    throw TableError(TableError::Kind::Unsupported,
                     QStringLiteral("La tabella \"%1\" usa la code page %2 (%3), che il programma non sa leggere.")
                         .arg(QFileInfo(path).fileName())
                         .arg(codePage)
                         .arg(source));
}

// The kind is Usage, not Damaged, because the schema comes from the caller and no file has been
// read.
[[noreturn]] void badSchema(const QString &path, const QString &why)
{
    throw TableError(TableError::Kind::Usage,
                     QStringLiteral("Struttura non valida per la tabella \"%1\": %2.").arg(QFileInfo(path).fileName(), why));
}

// The value arrives as text already, so that each store rule can show it in the form in which it
// failed.
[[noreturn]] void tooLarge(const FieldDef &f, const QString &shown)
{
    throw TableError(TableError::Kind::ValueTooLarge,
                     QStringLiteral("Il valore %1 è troppo grande per il campo %2.").arg(shown, f.name));
}

// This decides more than the dialect's name: how a B field is read, whether descriptor byte 18
// holds field flags, whether long character widths are considered, and which code page is the
// fallback.
bool isVisualFox(int version)
{
    return version == 0x30 || version == 0x31 || version == 0x32;
}

// The low three bits carry the level. Among the versions that acceptedVersion lets through, 0x04
// and 0x8C match: 0x8C & 0x07 is 4, while 0x8B & 0x07 is 3.
bool isDbase7(int version)
{
    return (version & 0x07) == 0x04;
}

// parseLayout asks this before reading anything else, since the version byte decides where the
// other header values lie.
bool acceptedVersion(int v)
{
    switch (v) {
    case 0x02: case 0x03: case 0x04: case 0x30: case 0x31: case 0x32: case 0x43: case 0x63:
    case 0x7B: case 0x83: case 0x8B: case 0x8C: case 0xCB: case 0xE5: case 0xF5: case 0xFB:
        return true;
    default:
        return false;
    }
}

// Structurally valid UTF-8 (overlong forms are not looked for: they do not
// matter for telling UTF-8 text from a single-byte code page).
bool validUtf8(const unsigned char *p, qsizetype n, bool *nonAscii)
{
    // nonAscii is set but never cleared here, so a caller can pass one flag through many calls and
    // learn whether any of the texts went beyond ASCII.
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        *nonAscii = true;
        int extra;
        // Lead bytes 0xC0, 0xC1 and those above 0xF4 start no valid sequence, and a continuation
        // byte 0x80 to 0xBF cannot lead, so they all end in the refusal below.
        if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return false;
        // A sequence cut off by the end of the text counts as invalid: with n = 1 and a lead byte
        // 0xC3, 0 bytes remain where 1 is needed. The test also keeps the loop below inside the
        // buffer.
        if (n - i - 1 < extra)
            return false;
        for (int k = 1; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

// Gives the width that the kind's binary form demands, or 0 when the width is up to the
// descriptor. layFields reads 0 as "nothing to check", so a new fixed-size kind has to be added
// here to be checked.
int fixedLength(FieldKind k)
{
    switch (k) {
    case FieldKind::Date: return 8;
    case FieldKind::Logical: return 1;
    case FieldKind::Integer: return 4;
    case FieldKind::Integer7: return 4;
    case FieldKind::Currency: return 8;
    case FieldKind::Double: return 8;
    case FieldKind::Double7: return 8;
    case FieldKind::DateTime: return 8;
    case FieldKind::Timestamp7: return 8;
    default: return 0;
    }
}

bool isMemoKind(FieldKind k)
{
    return k == FieldKind::Memo || k == FieldKind::BinaryMemo;
}

// storeRule and encodeValue both cut through here, so the value handed back after a store ends
// where the bytes on disk do.
QString cutText(const QString &s, int width, int codePage)
{
    return s.left(text::fittingPrefix(s, width, codePage));
}

// Only spaces go, not tabs or zeros, because spaces are what pads a text field. A string with
// nothing to trim is returned as it is.
QString rightTrimmed(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return n == s.size() ? s : s.left(n);
}

// The text form a value takes when it lands in a character or memo field, or in an error message.
// Dates come out day first, in a form that dateOfText and dateTimeOfText read back; an invalid
// date gives empty text.
QString textOf(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Text: return v.toText();
    case Value::Kind::Number: return v.toDecimal().toString();
    case Value::Kind::Integer: return QString::number(v.toInt());
    case Value::Kind::Double: return QString::number(v.toDouble(), 'g', 15);
    case Value::Kind::Logical: return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case Value::Kind::Date: return v.toDate().isValid() ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString();
    case Value::Kind::DateTime:
        return v.toDateTime().isValid() ? v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
    // Latin-1 maps each byte to one character, so no byte is lost or merged here.
    case Value::Kind::Binary: return QString::fromLatin1(v.toBinary());
    case Value::Kind::Null: return {};
    }
    return {};
}

// A number for a numeric field; nullopt for a value that has none (then
// the field takes 0).
std::optional<Decimal> decimalOf(const FieldDef &f, const Value &v, int maxDecimals)
{
    // Number errors raised by the conversions below become the ValueTooLarge error that names the
    // field, so callers have one kind of failure to expect from an oversized value.
    try {
        switch (v.kind()) {
        case Value::Kind::Number:
        case Value::Kind::Integer:
            return v.toDecimal();
        case Value::Kind::Double: {
            const double d = v.toDouble();
            // Infinities, NaN and magnitudes from 1e18 up are refused before conversion. The
            // message uses 17 digits, enough to identify the double exactly.
            if (!std::isfinite(d) || std::fabs(d) >= 1e18)
                tooLarge(f, QString::number(d, 'g', 17));
            return Decimal::fromDouble(d, std::clamp(maxDecimals, 0, 10));
        }
        case Value::Kind::Text: {
            QString t = v.toText().trimmed();
            // A decimal comma is accepted as well as a point: "12,5" is parsed as 12.5.
            t.replace(QLatin1Char(','), QLatin1Char('.'));
            return Decimal::parse(t);
        }
        default:
            return std::nullopt;
        }
    } catch (const text::NumberError &) {
        tooLarge(f, textOf(v));
    }
}

QDate dateOfText(const QString &s)
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return {};
    // The first format that gives a valid date wins. Both slash forms put the day first, so
    // "5/3/2024" is 5 March; "20240305" fails those two and is taken by the third.
    for (const char *fmt : {"dd/MM/yyyy", "d/M/yyyy", "yyyyMMdd", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(t, QLatin1String(fmt));
        if (d.isValid())
            return d;
    }
    return {};
}

QDateTime dateTimeOfText(const QString &s)
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return {};
    for (const char *fmt : {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm:ss"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(fmt));
        if (d.isValid())
            return d;
    }
    // Text with a date alone is accepted too and means midnight of that day.
    const QDate d = dateOfText(t);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// Date and time of day to the nearest second.
QDateTime roundedToSecond(const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    // Whole seconds are returned untouched, which also spares them the rebuilding below.
    if (dt.time().msec() == 0)
        return dt;
    QDate day = dt.date();
    const int ms = dt.time().msecsSinceStartOfDay();
    // Half a second rounds up, and the result may reach the next day: 23:59:59.600 is 86399600 ms,
    // giving 86400 seconds, which becomes 00:00:00 of the following day. QTime has no 24:00:00,
    // hence the carry.
    int secs = (ms + 500) / 1000;
    if (secs >= 86400) {
        day = day.addDays(1);
        secs -= 86400;
    }
    return QDateTime(day, QTime(0, 0).addSecs(secs));
}

} // namespace

// ---------------------------------------------------------------------------
// Field kinds

bool knownType(char type)
{
    switch (type) {
    case 'C': case 'V': case 'Q': case 'N': case 'F': case 'D': case 'L': case 'I': case '+': case 'Y':
    case 'B': case 'O': case 'T': case '@': case 'M': case 'G': case 'W': case 'P': case '0':
        return true;
    default:
        return false;
    }
}

// The same letter can mean different bytes in different dialects, so the version is needed.
// Letters not listed fall to NullFlags, which is why layFields calls knownType before this; the
// type 0 that a Layout gives its hidden field also ends there.
FieldKind kindOf(char type, int length, int version)
{
    switch (type) {
    case 'C': case 'V': return FieldKind::Text;
    case 'Q': return FieldKind::Binary;
    case 'N': case 'F': return FieldKind::Numeric;
    case 'D': return FieldKind::Date;
    case 'L': return FieldKind::Logical;
    case 'I': return isDbase7(version) ? FieldKind::Integer7 : FieldKind::Integer;
    case '+': return FieldKind::Integer7;
    case 'Y': return FieldKind::Currency;
    // Length 8 settles the matter outside Visual FoxPro as well, since layFields accepts memo
    // pointers of 4 or 10 bytes only.
    case 'B':
        // A double in Visual FoxPro tables, a binary memo in dBase ones.
        return (isVisualFox(version) || length == 8) ? FieldKind::Double : FieldKind::BinaryMemo;
    case 'O': return FieldKind::Double7;
    case 'T': return FieldKind::DateTime;
    case '@': return FieldKind::Timestamp7;
    case 'M': return FieldKind::Memo;
    case 'G': case 'W': case 'P': return FieldKind::BinaryMemo;
    default: return FieldKind::NullFlags;
    }
}

// visible holds indexes into fields, so the definitions keep their file order with the system
// fields left out.
QList<FieldDef> Layout::visibleDefs() const
{
    QList<FieldDef> out;
    out.reserve(visible.size());
    for (int i : visible)
        out.append(fields[i].def);
    return out;
}

// ---------------------------------------------------------------------------
// Reading a header

Layout parseLayout(const QByteArray &file, const QString &path)
{
    // For a file held whole in memory, a record is just a pointer into it. The length goes unused
    // because the other overload checks that header and records fit in the file before it asks for
    // one.
    return parseLayout(file, file.size(), path, [&](qint64 offset, int) { return file.constData() + offset; });
}

namespace {

// A descriptor as found, with its type not yet folded or checked. at is the descriptor's position
// in the header, set only for the 32-byte layout and -1 otherwise.
struct RawField { QByteArray name; char type; int length; int decimals; int flags; int at = -1; };

// What the header says besides the fields: the code page mark and, for
// dBase 7, the driver's code page.
struct HeaderMarks {
    // Both stay 0 when the header says nothing, as in dBase II, and codePageOf then goes on to its
    // next source.
    int mark = 0;
    int driverCodePage = 0;
};

// The header's counts and lengths into L, and its field descriptors as
// they stand (dBase II: 8-byte header, 16-byte descriptors).
HeaderMarks readDescriptors(const char *b, qsizetype size, const QString &path, Layout &L, QList<RawField> &raw)
{
    HeaderMarks h;
    int &mark = h.mark;
    int &driverCodePage = h.driverCodePage;
    const bool level7 = isDbase7(L.version);

    if (L.version == 0x02) {
        // dBase II: 8-byte header, 16-byte field descriptors, records from 521.
        if (size < 521)
            damaged(path, QStringLiteral("l'intestazione è troncata"));
        // Both numbers are 16-bit little-endian here, unlike the 32-bit count of the later
        // versions. The header length is not stored: 8 + 32 * 16 = 520 bytes of header and
        // descriptors, plus one.
        L.recordCount = readLE16(b + 1);
        L.recordLength = readLE16(b + 6);
        L.headerLength = 521;
        int p = 8;
        for (;; p += 16) {
            // With 32 descriptors present the area is full at 520 and the loop ends there even if
            // no 0x0D follows.
            if (p >= 520 || b[p] == 0x0D)
                break;
            if (p + 16 > 520)
                damaged(path, QStringLiteral("la descrizione dei campi supera l'intestazione"));
            const char *d = b + p;
            // The name ends at its first zero byte or after 11 bytes. Lengths go through quint8,
            // since a plain char could turn a width such as 200 negative.
            raw.append({QByteArray(d, int(qstrnlen(d, 11))), d[11], quint8(d[12]), quint8(d[15]), 0});
        }
    } else {
        const int start = level7 ? 68 : 32;
        const int descSize = level7 ? 48 : 32;
        // The fixed part must be present before the reads below; dBase 7 adds the driver name and
        // needs 68 bytes.
        if (size < 32 || (level7 && size < 68))
            damaged(path, QStringLiteral("l'intestazione è troncata"));
        L.recordCount = int(std::min<quint32>(readLE32(b + 4), quint32(INT_MAX)));
        // The count is unsigned on disk. Refusing anything above INT_MAX keeps recordCount
        // nonnegative, which the record loops and the size check in parseLayout rely on.
        if (readLE32(b + 4) > quint32(INT_MAX))
            damaged(path, QStringLiteral("il numero di record supera la dimensione del file"));
        L.headerLength = readLE16(b + 8);
        L.recordLength = readLE16(b + 10);
        L.tableFlags = quint8(b[28]);
        mark = quint8(b[29]);
        if (level7)
            driverCodePage = text::codePageForDriverName(b + 32, 32);
        // The caller has to supply the whole header in one buffer, not just its first bytes,
        // because the descriptors are read straight from it below.
        if (L.headerLength > size)
            damaged(path, QStringLiteral("l'intestazione è troncata"));
        if (L.headerLength < start + 1)
            damaged(path, QStringLiteral("l'intestazione è troppo corta"));
        int p = start;
        // Two 32-byte descriptors in a header of 97 bytes are read at 32 and 64, and the 0x0D
        // stands at 96. With a header length of 96 the loop stops at the same place without a
        // terminator.
        for (;; p += descSize) {
            if (p >= L.headerLength) {
                if (p > L.headerLength)
                    damaged(path, QStringLiteral("la descrizione dei campi supera l'intestazione"));
                break;   // descriptors fill the header exactly, no terminator
            }
            if (b[p] == 0x0D)
                break;
            if (p + descSize > L.headerLength)
                damaged(path, QStringLiteral("la descrizione dei campi supera l'intestazione"));
            const char *d = b + p;
            // Only Visual FoxPro tables have byte 18 taken as flags. For the others flags is 0, so
            // none of their fields becomes nullable, binary or auto-incrementing.
            if (level7)
                raw.append({QByteArray(d, int(qstrnlen(d, 32))), d[32], quint8(d[33]), quint8(d[34]), 0});
            else
                raw.append({QByteArray(d, int(qstrnlen(d, 11))), d[11], quint8(d[16]), quint8(d[17]),
                            isVisualFox(L.version) ? quint8(d[18]) : 0, p});
        }
    }
    return h;
}

// The fields of the descriptors, checked against the record length, with
// their offsets and the bits of _NullFlags.
void layFields(Layout &L, const QList<RawField> &raw, const QString &path)
{
    // Clipper and FoxPro keep character fields longer than 255 with the
    // high byte of the width in the decimals; other programs leave real
    // decimals there. The widths that add up to the record length tell.
    const auto longCharacter = [&](const RawField &r) {
        return (r.type == 'C' || r.type == 'c') && !isVisualFox(L.version) && r.decimals > 0;
    };
    // Both sums start at 1 for the deletion mark that opens each record. A C field with length 44
    // and decimals 1 counts 44 one way and 44 + 256 = 300 the other, so as a sole field it is long
    // when the record length is 301 and plain when it is 45.
    qint64 plainWidths = 1, longWidths = 1;
    for (const RawField &r : raw) {
        plainWidths += r.length;
        longWidths += r.length + (longCharacter(r) ? r.decimals * 256 : 0);
    }
    // The long reading needs the plain one to fail. When neither sum fits, the widths stay plain
    // and the record length check at the end refuses the table.
    const bool longCharacters = plainWidths != L.recordLength && longWidths == L.recordLength;

    // Fields.
    int offset = 1;
    int nullFlagsIndex = -1;
    for (const RawField &r : raw) {
        FieldLayout f;
        char type = r.type;
        // Some descriptors have the type in lower case; folding it here means later code compares
        // with capitals only.
        if (type >= 'a' && type <= 'z')
            type = char(type - 'a' + 'A');
        if (!knownType(type))
            damaged(path, QStringLiteral("il campo \"%1\" ha un tipo sconosciuto").arg(QString::fromLatin1(r.name)));
        if (r.name.isEmpty())
            damaged(path, QStringLiteral("un campo non ha nome"));
        int length = r.length;
        int decimals = r.decimals;
        // The high byte is moved into the length and the decimals are cleared, so it is not later
        // taken for a number of decimals.
        if (longCharacters && longCharacter(r)) {
            length += decimals * 256;
            decimals = 0;
        }
        f.kind = kindOf(type, length, L.version);
        if (type == '0')
            f.kind = FieldKind::NullFlags;
        if (length < 1)
            damaged(path, QStringLiteral("il campo \"%1\" ha lunghezza zero").arg(QString::fromLatin1(r.name)));
        // A wrong width on a fixed-size kind would make the cell readers run past the field, since
        // they take 4 or 8 bytes without looking at the length.
        const int fixed = fixedLength(f.kind);
        if (fixed && length != fixed)
            damaged(path, QStringLiteral("il campo \"%1\" ha una lunghezza non valida").arg(QString::fromLatin1(r.name)));
        // The two widths are the two pointer forms that memoPointer reads: 4 bytes of binary or 10
        // of decimal digits.
        if (isMemoKind(f.kind) && length != 4 && length != 10)
            damaged(path, QStringLiteral("il campo \"%1\" ha una lunghezza non valida").arg(QString::fromLatin1(r.name)));
        f.offset = offset;
        f.length = length;
        f.decimals = decimals;
        const bool system = (r.flags & 0x01) != 0 || type == '0';
        // 0x04 alone marks binary content, but together with 0x08 it means auto-increment, so that
        // pair must not make the field binary.
        f.binary = (r.flags & 0x04) && !(r.flags & 0x08) && (type == 'C' || type == 'M' || type == 'V');
        f.def.type = type == '0' ? char(0) : type;
        f.def.length = length;
        f.def.decimals = decimals;
        f.def.nullable = (r.flags & 0x02) != 0;
        f.def.binary = f.binary;
        f.def.system = system;
        f.def.name = QString::fromLatin1(r.name);   // decoded below, once the code page is known
        // The position in the header is kept so that the field's counter can be found in its
        // descriptor. It is set only when both auto-increment bits are there.
        if (type == 'I' && (r.flags & 0x0C) == 0x0C && r.at >= 0)
            f.autoIncrementAt = r.at;
        // If several fields have type '0', the first one is the null flags field.
        if (type == '0' && nullFlagsIndex < 0) {
            nullFlagsIndex = int(L.fields.size());
            L.nullFlagsOffset = offset;
            L.nullFlagsLength = length;
        }
        if (isMemoKind(f.kind))
            L.needsMemo = true;
        offset += length;
        L.fields.append(f);
    }
    // The offset began at 1 for the deletion mark, so it now equals the sum of the widths plus
    // one. Demanding equality guarantees that each field lies inside the record.
    if (offset != L.recordLength)
        damaged(path, QStringLiteral("la lunghezza del record (%1) non corrisponde ai campi (%2)").arg(L.recordLength).arg(offset));

    // Bits of _NullFlags: per field in order, one for a shorter V/Q value,
    // then one for a null value.
    if (L.nullFlagsOffset >= 0) {
        // System fields take no bit. With a plain C, a nullable V and a nullable N, the V gets
        // varBit 0 and nullBit 1 and the N gets nullBit 2. layoutForNewTable numbers its bits in
        // the same order, and the two must stay alike.
        int bit = 0;
        for (FieldLayout &f : L.fields) {
            if (f.def.system)
                continue;
            if (f.def.type == 'V' || f.def.type == 'Q')
                f.varBit = bit++;
            if (f.def.nullable)
                f.nullBit = bit++;
        }
    }
}

// The code page: the mark, or the dBase 7 driver name; failing those UTF-8
// when every text is UTF-8 with something beyond ASCII in it, else the
// usual page of the dialect. A page named but beyond what we can decode
// refuses the table rather than give wrong text.
int codePageOf(const char *b, const Layout &L, const QList<RawField> &raw, const HeaderMarks &h, const QString &path,
               const RecordBytes &records)
{
    const bool level7 = isDbase7(L.version);
    int cp = text::codePageForMark(quint8(h.mark));
    if (!cp)
        cp = h.driverCodePage;
    // The driver name is read from offset 32 for dBase 7 only; in the other layouts the
    // descriptors begin there.
    if (cp && !text::isSupportedCodePage(cp))
        unsupportedCodePage(path, cp, h.mark, QByteArray(b + 32, level7 ? int(qstrnlen(b + 32, 32)) : 0));
    // Only a table that names no page reaches this scan, which may read all its records. ok ends
    // both loops at the first text that is not UTF-8.
    if (!cp) {
        bool nonAscii = false, ok = true;
        for (const RawField &r : raw)
            ok = ok && validUtf8(reinterpret_cast<const unsigned char *>(r.name.constData()), r.name.size(), &nonAscii);
        // Record by record, so that the file is read once.
        for (int rec = 0; ok && rec < L.recordCount; ++rec) {
            // The bytes are used up before the next record is asked for, so a reader may hand out
            // the same buffer each time.
            const char *r = records(L.headerLength + qint64(rec) * L.recordLength, L.recordLength);
            for (int i = 0; ok && i < L.fields.size(); ++i) {
                const FieldLayout &f = L.fields[i];
                if (f.kind == FieldKind::Text)
                    ok = validUtf8(reinterpret_cast<const unsigned char *>(r + f.offset), f.length, &nonAscii);
            }
        }
        // A table of pure ASCII leaves nonAscii false and takes 1252 or 437, since nothing in it
        // speaks for UTF-8.
        cp = (ok && nonAscii) ? text::kUtf8CodePage : (isVisualFox(L.version) ? 1252 : 437);
    }
    return cp;
}

} // namespace

// head must contain the whole header, while fileSize is the size of the complete file, so a large
// table can be opened without loading it. The steps run in a fixed order, because each one relies
// on the checks made before it.
Layout parseLayout(const QByteArray &head, qint64 fileSize, const QString &path, const RecordBytes &records)
{
    const char *b = head.constData();
    const qsizetype size = head.size();
    if (size < 1)
        damaged(path, QStringLiteral("il file è vuoto"));
    Layout L;
    L.version = quint8(b[0]);
    if (!acceptedVersion(L.version))
        damaged(path, QStringLiteral("non è una tabella dBase (versione 0x%1)").arg(L.version, 2, 16, QLatin1Char('0')));

    QList<RawField> raw;
    const HeaderMarks marks = readDescriptors(b, size, path, L, raw);

    // Record length and count against the file.
    if (L.recordLength < 1)
        damaged(path, QStringLiteral("la lunghezza del record non è valida"));
    // The sum is done in 64 bits so that a large count cannot wrap. With a header of 97, 3 records
    // of 20 bytes need 157 bytes; a longer file is accepted, and bytes after the last record are
    // ignored.
    const qint64 needed = qint64(L.headerLength) + qint64(L.recordCount) * L.recordLength;
    if (needed > fileSize)
        damaged(path, QStringLiteral("il numero di record (%1) supera la dimensione del file").arg(L.recordCount));

    // This has to come before codePageOf, whose scan needs the kinds and offsets set here, and
    // after the size check, without which the scan could ask for records beyond the end of the
    // file.
    layFields(L, raw, path);
    const int cp = codePageOf(b, L, raw, marks, path, records);
    L.codePage = cp;

    // layFields adds one field for each raw descriptor, so index i means the same field in both
    // lists. The raw name bytes are decoded again because the Latin-1 name given earlier was
    // provisional.
    for (int i = 0; i < L.fields.size(); ++i) {
        FieldLayout &f = L.fields[i];
        f.def.name = decodeText(raw[i].name.constData(), raw[i].name.size(), cp).trimmed();
        if (!f.def.system)
            L.visible.append(i);
    }
    return L;
}

// ---------------------------------------------------------------------------
// A new table

Layout layoutForNewTable(const Schema &schema, const QString &path)
{
    Layout L;
    L.version = 0x30;
    L.codePage = 1252;
    if (schema.size() == 0)
        badSchema(path, QStringLiteral("nessun campo"));
    QSet<QString> names;
    bool anyNullFlags = false;
    int offset = 1;
    for (const FieldDef &in : schema.fields()) {
        // The hidden flags field is built anew below when it is needed, so one that comes with the
        // schema of an existing table is dropped.
        if (in.system)
            continue;
        FieldLayout f;
        f.def = in;
        f.def.name = in.name.trimmed().toUpper();
        const QString &n = f.def.name;
        // A descriptor has 11 bytes for the name, the last one being its closing zero, so 10 is
        // the limit.
        if (n.isEmpty() || n.size() > 10)
            badSchema(path, QStringLiteral("il nome di campo \"%1\" deve avere da 1 a 10 caratteri").arg(in.name));
        // Qt counts accented letters as letters, so the ASCII test is needed to keep them out.
        for (QChar c : n)
            if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'))))
                badSchema(path, QStringLiteral("il nome di campo \"%1\" contiene caratteri non ammessi").arg(in.name));
        if (n.at(0).isDigit())
            badSchema(path, QStringLiteral("il nome di campo \"%1\" non può iniziare con una cifra").arg(in.name));
        // The comparison is on trimmed upper-case names, so "Nome" and "NOME" are the same field.
        if (names.contains(n))
            badSchema(path, QStringLiteral("il campo \"%1\" è ripetuto").arg(in.name));
        names.insert(n);
        const char t = in.type;
        int len = in.length;
        int dec = 0;
        switch (t) {
        case 'C': case 'V': case 'Q':
            if (len < 1 || len > 254)
                badSchema(path, QStringLiteral("il campo %1 deve essere lungo da 1 a 254").arg(n));
            break;
        case 'N': case 'F':
            dec = in.decimals;
            // Decimals need room for the point and at least one digit before it: width 5 with 3
            // decimals holds 9.999, while width 4 with 3 decimals is refused.
            if (len < 1 || len > 20 || dec < 0 || dec > 18 || (dec > 0 && dec > len - 2))
                badSchema(path, QStringLiteral("dimensioni non valide per il campo numerico %1").arg(n));
            break;
        // These types have one possible width, so the length in the schema is ignored and
        // replaced.
        case 'D': case 'T': case 'Y': case 'B': len = 8; break;
        case 'L': len = 1; break;
        case 'I': len = 4; break;
        case 'M': case 'G': case 'W': len = 4; break;
        default:
            badSchema(path, QStringLiteral("tipo \"%1\" non ammesso per il campo %2").arg(QString(QLatin1Char(t)), n));
        }
        if (t == 'Y')
            dec = 4;
        if (t == 'B')
            dec = std::clamp(in.decimals, 0, 18);
        // V, Q and W fields raise the version from 0x30 to 0x32. kindOf may still be asked with
        // 0x30 below, as both count as Visual FoxPro and give the same kinds.
        if (t == 'V' || t == 'Q' || t == 'W')
            L.version = 0x32;
        f.def.length = len;
        f.def.decimals = dec;
        f.def.binary = in.binary && (t == 'C' || t == 'M' || t == 'V');
        f.binary = f.def.binary;
        f.kind = kindOf(t, len, 0x30);
        f.offset = offset;
        f.length = len;
        f.decimals = dec;
        // V and Q fields need a bit for a value shorter than the field even when they cannot be
        // null, so they too bring in the hidden field.
        if (in.nullable || t == 'V' || t == 'Q')
            anyNullFlags = true;
        if (isMemoKind(f.kind))
            L.needsMemo = true;
        offset += len;
        L.visible.append(int(L.fields.size()));
        L.fields.append(f);
    }
    if (anyNullFlags) {
        int bit = 0;
        for (FieldLayout &f : L.fields) {
            if (f.def.type == 'V' || f.def.type == 'Q')
                f.varBit = bit++;
            if (f.def.nullable)
                f.nullBit = bit++;
        }
        FieldLayout nf;
        nf.def.name = QStringLiteral("_NullFlags");
        nf.def.type = 0;
        // The bits are rounded up to whole bytes: 8 bits take 1 byte and 9 take 2.
        nf.def.length = (bit + 7) / 8;
        nf.def.system = true;
        nf.kind = FieldKind::NullFlags;
        nf.offset = offset;
        nf.length = nf.def.length;
        L.nullFlagsOffset = offset;
        L.nullFlagsLength = nf.length;
        offset += nf.length;
        L.fields.append(nf);
    }
    // The header stores the record length in 16 bits, so the limit has to stay below 65536.
    if (offset > 65500)
        badSchema(path, QStringLiteral("il record è troppo lungo"));
    L.recordLength = offset;
    // Fixed part, one descriptor per field, the 0x0D terminator and the backlink: two fields give
    // 32 + 64 + 1 + 263 = 360. The hidden field counts too, so this must follow its addition.
    L.headerLength = 32 + 32 * int(L.fields.size()) + 1 + 263;
    L.tableFlags = L.needsMemo ? 0x02 : 0;
    return L;
}

// Meant for a Layout in the shape layoutForNewTable makes: it writes 32-byte descriptors, and the
// buffer is exactly headerLength long.
QByteArray newHeader(const Layout &L)
{
    // Starting from zeros ends each name with a zero byte and fills the reserved bytes without
    // further writes.
    QByteArray h(L.headerLength, '\0');
    char *b = h.data();
    const QDate today = QDate::currentDate();
    b[0] = char(L.version);
    // The year is kept in one byte as years since 1900, so 2024 is written as 124.
    b[1] = char(std::clamp(today.year() - 1900, 0, 255));
    b[2] = char(today.month());
    b[3] = char(today.day());
    writeLE32(b + 4, quint32(L.recordCount));
    writeLE16(b + 8, quint16(L.headerLength));
    writeLE16(b + 10, quint16(L.recordLength));
    // Bit 0x01 tells Visual FoxPro that a structural index goes with the table, so it is left off
    // even if the layout carries it.
    b[28] = char(L.tableFlags & ~0x01);
    b[29] = char(text::markForCodePage(L.codePage));
    int p = 32;
    for (const FieldLayout &f : L.fields) {
        char *d = b + p;
        const QByteArray name = f.def.name.toLatin1().left(10);
        std::memcpy(d, name.constData(), size_t(name.size()));
        // The hidden field has type 0 in memory and the character '0' on disk, the reverse of what
        // layFields does.
        d[11] = f.def.system ? '0' : f.def.type;
        writeLE32(d + 12, quint32(f.offset));
        d[16] = char(f.length);
        d[17] = char(f.decimals);
        // The bits are the ones layFields reads back: a nullable binary field gets 0x06 and the
        // hidden flags field 0x05.
        d[18] = char((f.def.system ? 0x01 : 0) | (f.def.nullable ? 0x02 : 0) | (f.binary ? 0x04 : 0)
                     | (f.def.system ? 0x04 : 0));
        p += 32;
    }
    b[p] = 0x0D;   // then the 263-byte backlink, all zeros
    return h;
}

void blankField(const FieldLayout &f, char *p)
{
    // Blank depends on how the field is stored. Text-like kinds are filled with spaces, binary
    // ones with zeros, and a memo pointer with zeros when it is 4 bytes of binary but spaces when
    // it is digits; both pointer forms read back as block 0, no memo.
    switch (f.kind) {
    case FieldKind::Text:
    case FieldKind::Numeric:
    case FieldKind::Date:
    case FieldKind::Logical:
        std::memset(p, ' ', size_t(f.length));
        break;
    case FieldKind::Memo:
    case FieldKind::BinaryMemo:
        std::memset(p, f.length == 4 ? 0 : ' ', size_t(f.length));
        break;
    default:
        std::memset(p, 0, size_t(f.length));
        break;
    }
}

QByteArray blankRecord(const Layout &L)
{
    // Byte 0 belongs to no field and keeps its space, which marks the record as not deleted.
    QByteArray rec(L.recordLength, ' ');
    for (const FieldLayout &f : L.fields)
        blankField(f, rec.data() + f.offset);
    return rec;
}

// ---------------------------------------------------------------------------
// Memo files

Memo parseMemo(const QByteArray &bytes, bool fpt, int version, const QString &path)
{
    Memo m;
    m.bytes = bytes;
    const char *b = bytes.constData();
    // An FPT header is big-endian and a DBT header little-endian, so the same four bytes must be
    // read by the right one of the two branches.
    if (fpt) {
        m.kind = MemoKind::Fpt;
        if (bytes.size() < 8)
            damaged(path, QStringLiteral("il file memo è troncato"));
        m.nextFree = readBE32(b);
        m.blockSize = (quint8(b[6]) << 8) | quint8(b[7]);
        if (m.blockSize == 0)
            m.blockSize = 1;   // block size 0 means memo space allocated by the byte
    } else {
        if (bytes.size() < 4)
            damaged(path, QStringLiteral("il file memo è troncato"));
        m.nextFree = readLE32(b);
        m.blockSize = 512;
        // Versions 0x83 and 0x03 use the dBase III form with its fixed 512-byte blocks. For the
        // rest the block size is at offset 20, and 512 stands when the header is too short to hold
        // it or gives 0.
        if (version != 0x83 && version != 0x03) {
            m.kind = MemoKind::Dbt4;
            if (bytes.size() >= 22) {
                const int bs = readLE16(b + 20);
                if (bs > 0)
                    m.blockSize = bs;
            }
        } else {
            m.kind = MemoKind::Dbt3;
        }
    }
    return m;
}

Memo newFptMemo()
{
    Memo m;
    m.kind = MemoKind::Fpt;
    m.blockSize = 64;
    // The 512-byte header takes up blocks 0 to 7, so block 8 is the first free one.
    m.nextFree = 512 / 64;
    m.bytes = QByteArray(512, '\0');
    writeBE32(m.bytes.data(), m.nextFree);
    m.bytes[6] = 0;
    m.bytes[7] = char(64);
    return m;
}

// The leading bytes that hold what the header says about space: the first free block, which
// placeMemo updates, and for FPT also the block size at bytes 6 and 7.
int memoHeaderBytes(const Memo &memo)
{
    return memo.kind == MemoKind::Fpt ? 8 : 4;
}

// Tells where a memo's content lies, without its block header. Callers must look at valid first,
// as a pointer that leads nowhere returns before it is set.
MemoSpan memoSpan(const Memo &memo, quint32 block)
{
    MemoSpan s;
    const qint64 size = memo.bytes.size();
    const qint64 off = qint64(block) * memo.blockSize;
    // Block 0 means no memo, and the first 512 bytes are the header: with 64-byte blocks, block 7
    // starts at 448 and is refused, block 8 at 512 is accepted. The product is taken in 64 bits so
    // that a huge block number cannot wrap into range.
    if (block == 0 || off < 512 || off >= size)
        return s;
    const char *b = memo.bytes.constData();
    switch (memo.kind) {
    case MemoKind::Fpt: {
        if (off + 8 > size)
            return s;
        const quint32 type = readBE32(b + off);
        // The length is unsigned on disk and widened to 64 bits, so the sum below cannot overflow
        // and a length running past the file's end is caught.
        const qint64 len = readBE32(b + off + 4);
        if (off + 8 + len > size)
            return s;
        s.valid = true;
        s.text = type == 1;
        s.offset = off + 8;
        s.length = len;
        return s;
    }
    case MemoKind::Dbt4:
        if (off + 8 <= size && quint8(b[off]) == 0xFF && quint8(b[off + 1]) == 0xFF && b[off + 2] == 0x08
            && b[off + 3] == 0x00) {
            // The stored length includes the 8 bytes of the block header: 20 on disk means 12
            // bytes of content. Anything below 8 gives a negative length and is refused.
            const qint64 len = qint64(readLE32(b + off + 4)) - 8;
            if (len < 0 || off + 8 + len > size)
                return s;
            s.valid = true;
            s.offset = off + 8;
            s.length = len;
            return s;
        }
        // A block without the FF FF 08 00 signature is read in the dBase III way, as text up to a
        // 0x1A.
        [[fallthrough]];
    case MemoKind::Dbt3: {
        const char *start = b + off;
        const void *end = std::memchr(start, 0x1A, size_t(size - off));
        s.valid = true;
        s.offset = off;
        // With no 0x1A the memo runs to the end of the file, so in this form a block inside the
        // file is always valid.
        s.length = end ? static_cast<const char *>(end) - start : size - off;
        return s;
    }
    }
    return s;
}

// Puts a memo into the buffer and returns which bytes changed and the block number to store in the
// record. The buffer is changed here, but writing it to disk and updating the record are left to
// the caller.
MemoWrite placeMemo(Memo &memo, quint32 oldBlock, const QByteArray &bytes, bool text)
{
    const qint64 bs = memo.blockSize;
    QByteArray block;
    switch (memo.kind) {
    case MemoKind::Fpt:
        block.resize(8);
        writeBE32(block.data(), text ? 1 : 0);
        writeBE32(block.data() + 4, quint32(bytes.size()));
        block.append(bytes);
        break;
    case MemoKind::Dbt4:
        block = QByteArray("\xFF\xFF\x08\x00", 4);
        block.resize(8);
        // The length counts its own 8-byte header, matching what memoSpan subtracts.
        writeLE32(block.data() + 4, quint32(bytes.size() + 8));
        block.append(bytes);
        break;
    case MemoKind::Dbt3:
        block = bytes;
        block.append("\x1A\x1A", 2);
        break;
    }
    // Rounded up to whole blocks: 100 bytes of text in an FPT with 64-byte blocks make 108 with
    // the header, so 2 blocks.
    const qint64 blocks = (block.size() + bs - 1) / bs;
    MemoWrite w;
    // In place when the old memo's blocks hold the new one.
    const MemoSpan old = memoSpan(memo, oldBlock);
    // Only FPT memos are overwritten; DBT ones are appended each time. What remains of a longer
    // old memo after the new bytes does no harm, as the length in the block header ends the
    // content.
    if (old.valid && memo.kind == MemoKind::Fpt) {
        const qint64 oldBlocks = (old.length + 8 + bs - 1) / bs;
        if (blocks <= oldBlocks) {
            const qint64 off = qint64(oldBlock) * bs;
            std::memcpy(memo.bytes.data() + off, block.constData(), size_t(block.size()));
            w.block = oldBlock;
            w.offset = off;
            // Here length covers just the header and content written, while the append below
            // reports whole blocks. The file header does not change in this case.
            w.length = block.size();
            return w;
        }
    }
    // Otherwise at the end of what the file holds, so that nothing stored is
    // overwritten (the header's first free block may be wrong either way).
    const qint64 first = std::max<qint64>((memo.bytes.size() + bs - 1) / bs, (512 + bs - 1) / bs);
    // Block numbers are 32-bit both in the header and in the record, so the block after the new
    // memo must still have one.
    if (first + blocks > qint64(UINT32_MAX))
        throw TableError(TableError::Kind::ValueTooLarge, QStringLiteral("Il file memo è pieno."));
    const qint64 off = first * bs;
    // Growing to a block boundary may leave a gap, which is filled with zeros: a 530-byte file
    // with 64-byte blocks puts the memo in block 9, at 576, and bytes 530 to 575 become zero.
    memo.bytes.resize(off + blocks * bs, '\0');
    std::memset(memo.bytes.data() + off, 0, size_t(blocks * bs));
    std::memcpy(memo.bytes.data() + off, block.constData(), size_t(block.size()));
    memo.nextFree = quint32(first + blocks);
    // The byte order has to match the one parseMemo uses for the kind. nextFree is kept equal in
    // the struct and in the buffer.
    if (memo.kind == MemoKind::Fpt)
        writeBE32(memo.bytes.data(), memo.nextFree);
    else
        writeLE32(memo.bytes.data(), memo.nextFree);
    w.block = quint32(first);
    w.offset = off;
    w.length = blocks * bs;
    w.headerChanged = true;
    return w;
}

// Bytes that are not digits are skipped, so a blank pointer gives 0 and "        12" gives 12. A
// number over 32 bits gives the largest block number instead of wrapping round to some other
// memo's block.
quint32 memoPointer(const FieldLayout &f, const char *p)
{
    if (f.length == 4)
        return readLE32(p);
    quint64 v = 0;
    for (int i = 0; i < f.length; ++i) {
        const char c = p[i];
        if (c >= '0' && c <= '9') {
            v = v * 10 + quint64(c - '0');
            if (v > 0xFFFFFFFFull)
                return 0xFFFFFFFFu;
        }
    }
    return quint32(v);
}

void writeMemoPointer(const FieldLayout &f, char *p, quint32 block)
{
    if (f.length == 4) {
        writeLE32(p, block);
        return;
    }
    // The digits are right-aligned over spaces, and block 0 is left blank. The largest block
    // number, 4294967295, has 10 digits and so just fills a 10-byte pointer.
    std::memset(p, ' ', size_t(f.length));
    if (block == 0)
        return;
    const QByteArray digits = QByteArray::number(block);
    std::memcpy(p + f.length - digits.size(), digits.constData(), size_t(digits.size()));
}

void validateMemoPointers(const Layout &L, const RecordBytes &records, const Memo &memo, const QString &path)
{
    // The pointers lead into L.fields, which stays unchanged here; collecting them once avoids
    // testing each field's kind in each record.
    QList<const FieldLayout *> memoFields;
    for (const FieldLayout &f : L.fields)
        if (isMemoKind(f.kind))
            memoFields.append(&f);
    // Without memo fields the function returns before reading a single record.
    if (memoFields.isEmpty())
        return;
    // Records marked as deleted are checked as well. Block 0 is an empty memo and passes, and the
    // message counts records from 1.
    for (int r = 0; r < L.recordCount; ++r) {
        const char *rec = records(L.headerLength + qint64(r) * L.recordLength, L.recordLength);
        for (const FieldLayout *f : memoFields) {
            const quint32 block = memoPointer(*f, rec + f->offset);
            if (block != 0 && !memoSpan(memo, block).valid)
                damaged(path, QStringLiteral("il campo memo %1 del record %2 punta fuori dal file memo").arg(f->def.name).arg(r + 1));
        }
    }
}

// ---------------------------------------------------------------------------
// Values

Value parseNumeric(const char *p, int length, int decimals)
{
    int i = 0;
    // Padding may be spaces or zero bytes, on both sides. A field with nothing else in it reads as
    // 0 with the field's decimals, not as null.
    while (i < length && (p[i] == ' ' || p[i] == '\0'))
        ++i;
    int end = length;
    while (end > i && (p[end - 1] == ' ' || p[end - 1] == '\0'))
        --end;
    const int scaleWanted = std::clamp(decimals, 0, 18);
    if (i == end)
        return Value(Decimal::fromUnits(0, scaleWanted));
    bool neg = false;
    if (p[i] == '-' || p[i] == '+') {
        neg = p[i] == '-';
        ++i;
    }
    // 128 bits hold the 36 digits allowed below with room to spare, so the multiplication by 10
    // cannot overflow.
    i128 units = 0;
    int scale = 0, digits = 0;
    bool point = false;
    for (int k = i; k < end; ++k) {
        const char c = p[k];
        if (c >= '0' && c <= '9') {
            if (digits >= 36) {
                if (point)
                    continue;   // decimals beyond what any field keeps
                // More whole digits than an exact decimal holds.
                const QByteArray t(p + i - (neg ? 1 : 0), end - i + (neg ? 1 : 0));
                // The text is taken again from the sign on and converted as a double, which keeps
                // the magnitude but not every digit.
                return Value(t.toDouble());
            }
            units = units * 10 + (c - '0');
            if (point)
                ++scale;
            // Leading zeros are not counted, so a number padded with zeros does not use up the 36
            // digits.
            if (units != 0)
                ++digits;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else {
            // Exponent (F fields written by some programs) or garbage such as
            // the asterisks of an overflowed field.
            const QByteArray t(p + i - (neg ? 1 : 0), end - i + (neg ? 1 : 0));
            // "1.5E+3" converts and gives 1500, while "*****" fails and gives a null value.
            bool ok = false;
            const double d = t.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                return Value();
            try {
                return Value(Decimal::fromDouble(d, scaleWanted).withScale(scaleWanted));
            } catch (const std::exception &) {
                return Value(d);
            }
        }
    }
    if (neg)
        units = -units;
    // Pads with zeros up to the field's decimals: "12.5" with 2 decimals goes from 125 at scale 1
    // to 1250 at scale 2. It stops early if the units would leave 64 bits. Extra decimals in the
    // file are kept, so "1.234" stays at scale 3.
    while (scale < scaleWanted && units < i128(INT64_MAX) / 10 && units > -i128(INT64_MAX) / 10) {
        units *= 10;
        ++scale;
    }
    // Drops decimals until the units fit in 64 bits and the scale is at most 18, rounding each
    // dropped half away from zero: -125 becomes -12 with remainder 5, then -13.
    while ((units > i128(INT64_MAX) || units < -i128(INT64_MAX) || scale > 18) && scale > 0) {
        const bool n = units < 0;
        i128 q = units / 10, r = units % 10;
        if (r < 0)
            r = -r;
        if (r >= 5)
            q += n ? -1 : 1;
        units = q;
        --scale;
    }
    // No decimals are left to drop here, so a whole part too large for 64 bits is returned as a
    // double.
    if (units > i128(INT64_MAX) || units < -i128(INT64_MAX)) {
        return Value(double(units));
    }
    return Value(Decimal::fromUnits(static_cast<long long>(units), scale));
}

namespace {

// The year, month and day written by eight digits, whatever their values;
// false when a byte is not a digit.
bool dateDigits(const char *p, int &y, int &m, int &d)
{
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v[i] = p[i] - '0';
    }
    y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    m = v[4] * 10 + v[5];
    d = v[6] * 10 + v[7];
    return true;
}

} // namespace

QDate parseDate(const char *p)
{
    int y, m, d;
    if (!dateDigits(p, y, m, d))
        return {};
    return QDate(y, m, d);   // invalid (the empty date) for 00000000 and the like
}

// Unlike parseDate, this answers yes or no about the raw bytes: "20240229" passes, while
// "20240230" has eight digits but names no day and fails.
bool isDateDigits(const char *p)
{
    int y, m, d;
    return dateDigits(p, y, m, d) && QDate::isValid(y, m, d);
}

QDateTime parseDateTime(const char *p)
{
    // The field is two little-endian 32-bit numbers: the Julian day, then the milliseconds since
    // midnight.
    const quint32 day = readLE32(p);
    const quint32 ms = readLE32(p + 4);
    // Zeros and four spaces (0x20202020) are the two ways a blank field is found, and both give
    // the empty date-time.
    if (day == 0 || day == 0x20202020u)
        return {};
    return dateTimeOfDay(qint64(day), qint64(ms));
}

namespace {

// dBase 7 counts days from 01/01/0001 as day 1.
constexpr qint64 kDbase7DayZero = 1721425;   // the Julian day before 01/01/0001
constexpr double kMsPerDay = 86400000.0;

double readBEDouble(const char *p)
{
    quint64 bits = 0;
    // Built by shifting, so the result does not depend on the host's byte order. The copy through
    // memcpy reinterprets the bits without breaking aliasing rules.
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | quint8(p[i]);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

void writeBEDouble(char *p, double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 7; i >= 0; --i) {
        p[i] = char(bits & 0xFF);
        bits >>= 8;
    }
}

} // namespace

QDateTime dateTimeOfDay(qint64 julianDay, qint64 msOfDay)
{
    // A local date-time: the zone resolved once, not at every value.
    text::fixLocalTimeZone();
    QDate date = QDate::fromJulianDay(julianDay);
    // A full 86400000 is let through on purpose: parseTimestamp7 rounds the remainder of a day and
    // can reach it, and the carry below makes it midnight of the next day.
    if (!date.isValid() || msOfDay < 0 || msOfDay > 86400000)
        return {};
    qint64 secs = (msOfDay + 500) / 1000;
    if (secs >= 86400) {
        date = date.addDays(1);
        secs -= 86400;
    }
    return QDateTime(date, QTime(0, 0).addSecs(int(secs)));
}

QDateTime parseTimestamp7(const char *p)
{
    // A big-endian double: days times 86,400,000 plus the milliseconds of
    // the day. Blank (zeros or spaces) is the empty date-time.
    bool blank = true;
    for (int i = 0; i < 8 && blank; ++i)
        blank = p[i] == 0 || p[i] == ' ';
    if (blank)
        return {};
    const double v = readBEDouble(p);
    // Written as a negated test because comparisons with NaN are false, so NaN is refused as well.
    // The upper bound also keeps the conversion of the day to an integer in range.
    if (!(v >= kMsPerDay && v < 4e9 * kMsPerDay))   // NaN too; day 1 up to far beyond any date
        return {};
    // Noon of day 1 is 129600000: the floor gives 1 day, the remainder is 43200000 ms, and the
    // Julian day is 1721425 + 1 = 1721426.
    const double days = std::floor(v / kMsPerDay);
    return dateTimeOfDay(qint64(days) + kDbase7DayZero, std::llround(v - days * kMsPerDay));
}

void writeTimestamp7(char *p, const QDateTime &t)
{
    if (!t.isValid()) {
        // Zeros are the blank that parseTimestamp7 turns back into an empty date-time.
        std::memset(p, 0, 8);
        return;
    }
    writeBEDouble(p, double(t.date().toJulianDay() - kDbase7DayZero) * kMsPerDay + t.time().msecsSinceStartOfDay());
}

qint32 readInteger7(const char *p)
{
    // Flipping the sign bit makes the big-endian bytes sort in numeric order: -1 is stored as 7F
    // FF FF FF, 0 as 80 00 00 00 and 5 as 80 00 00 05.
    return qint32(readBE32(p) ^ 0x80000000u);
}

void writeInteger7(char *p, qint32 v)
{
    writeBE32(p, quint32(v) ^ 0x80000000u);
}

double readDouble7(const char *p)
{
    // Ordered as the bytes compare: a positive value has its sign bit set,
    // a negative one every bit inverted.
    unsigned char b[8];
    std::memcpy(b, p, 8);
    // 1.0 is 3F F0 followed by zeros and is stored as BF F0 and zeros; -1.0 is BF F0 and zeros and
    // is stored as 40 0F followed by FF bytes. The top bit as stored therefore tells which change
    // to undo.
    if (b[0] & 0x80)
        b[0] &= 0x7F;
    else
        for (unsigned char &c : b)
            c = static_cast<unsigned char>(~c);
    return readBEDouble(reinterpret_cast<const char *>(b));
}

QString decodeText(const char *p, qsizetype length, int codePage)
{
    // ASCII is the same in every code page we read: the common case goes
    // straight to Latin-1 conversion.
    qsizetype i = 0;
    while (i < length && static_cast<unsigned char>(p[i]) < 0x80)
        ++i;
    if (i == length)
        return QString::fromLatin1(p, length);
    // The table covers bytes 0x80 to 0xFF of a single-byte page. A page without one goes through
    // the general decoder.
    const char16_t *upper = text::upperHalf(codePage);
    if (!upper)
        return text::decode(p, length, codePage);
    // One byte gives one UTF-16 unit here, so the output can be sized in advance and filled by
    // index.
    QString out(length, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype k = 0; k < length; ++k) {
        const unsigned char c = static_cast<unsigned char>(p[k]);
        o[k] = c < 0x80 ? char16_t(c) : upper[c - 0x80];
    }
    return out;
}

QByteArray encodeText(const QString &s, int codePage)
{
    return text::encode(s, codePage);
}

// ---------------------------------------------------------------------------
// Store rules

Value storeRule(const FieldDef &f, const Value &v, int version, int codePage)
{
    // Null survives only in a nullable field. Elsewhere it goes on and becomes the kind's blank:
    // empty text, 0, false or an empty date. The result is the value as the field will hold it,
    // ready for encodeValue.
    if (v.isNull() && f.nullable)
        return Value();
    const FieldKind kind = kindOf(f.type, f.length, version);
    switch (kind) {
    case FieldKind::Text: {
        // Cut to the width; the field reads back without trailing blanks.
        return Value(rightTrimmed(cutText(textOf(v), f.length, codePage)));
    }
    case FieldKind::Binary:
        return Value(v.toBinary().left(f.length));
    case FieldKind::Memo:
        return Value(textOf(v));
    case FieldKind::BinaryMemo:
        // Text put in a binary memo becomes UTF-8 whatever the table's code page is; bytes are
        // kept as they are.
        return Value(v.kind() == Value::Kind::Binary ? v.toBinary() : textOf(v).toUtf8());
    case FieldKind::Numeric: {
        const int dec = std::clamp(f.decimals, 0, 18);
        const std::optional<Decimal> d = decimalOf(f, v, dec);
        Decimal r = Decimal::fromUnits(0, dec);
        if (d) {
            try {
                r = d->rounded(dec).withScale(dec);
            } catch (const std::exception &) {
                tooLarge(f, d->toString());
            }
        }
        // The width counts the sign and the point: in a field of width 5 with 2 decimals, 99.99
        // fits but 100.00 has 6 characters and is refused.
        if (r.toString().size() > f.length)
            tooLarge(f, r.toString());
        return Value(r);
    }
    // There is no width to check here: the amount is kept with 4 decimals, and one that cannot be
    // scaled so far is refused.
    case FieldKind::Currency: {
        const std::optional<Decimal> d = decimalOf(f, v, 4);
        Decimal r = Decimal::fromUnits(0, 4);
        if (d) {
            try {
                r = d->rounded(4).withScale(4);
            } catch (const std::exception &) {
                tooLarge(f, d->toString());
            }
        }
        return Value(r);
    }
    case FieldKind::Integer:
    case FieldKind::Integer7: {
        const std::optional<Decimal> d = decimalOf(f, v, 0);
        if (!d)
            return Value(qint32(0));
        long long w;
        try {
            w = d->rounded(0).wholePart();
        } catch (const std::exception &) {
            tooLarge(f, d->toString());
        }
        // Rounding comes before the range check, so what is tested is the whole number that would
        // be stored.
        if (w > INT32_MAX || w < INT32_MIN)
            tooLarge(f, d->toString());
        return Value(qint32(w));
    }
    case FieldKind::Double:
    case FieldKind::Double7:
        if (v.isNumeric())
            return Value(v.toDouble());
        if (v.isText()) {
            // Text that is no number gives 0.0, as it does in the other numeric kinds.
            const auto d = Decimal::parse(v.toText().trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
            return Value(d ? d->toDouble() : 0.0);
        }
        return Value(0.0);
    case FieldKind::Date: {
        QDate d;
        if (v.kind() == Value::Kind::Date || v.kind() == Value::Kind::DateTime)
            d = v.toDate();
        else if (v.isText())
            d = dateOfText(v.toText());
        // encodeValue writes the year in four digits, so a year outside 1 to 9999 has no place in
        // the field. An invalid date skips the test and is stored as blank.
        if (d.isValid() && (d.year() < 1 || d.year() > 9999))
            tooLarge(f, d.toString(Qt::ISODate));
        return Value(d);
    }
    case FieldKind::DateTime:
    case FieldKind::Timestamp7: {
        text::fixLocalTimeZone();
        QDateTime t;
        if (v.kind() == Value::Kind::Date || v.kind() == Value::Kind::DateTime)
            t = v.toDateTime();
        else if (v.isText())
            t = dateTimeOfText(v.toText());
        t = roundedToSecond(t);
        // The lowest day leaves out the value that stands for blank: day 0 for DateTime, and
        // anything before 01/01/0001 for the dBase 7 form. It is checked after rounding, which can
        // move the day forward.
        const qint64 firstDay = kind == FieldKind::Timestamp7 ? kDbase7DayZero + 1 : 1;
        if (t.isValid() && (t.date().toJulianDay() < firstDay || t.date().toJulianDay() > qint64(UINT32_MAX)))
            tooLarge(f, t.toString(Qt::ISODate));
        return Value(t);
    }
    case FieldKind::Logical:
        // Only a logical value can be true; numbers and text such as "T" give false.
        return Value(v.kind() == Value::Kind::Logical ? v.toBool() : false);
    case FieldKind::NullFlags:
        break;
    }
    return Value();
}

// Expects a value that storeRule has already shaped, and p at the start of the field. In nullFlags
// it touches only the varBit; the null bit is left to the caller.
void encodeValue(const FieldLayout &f, char *p, char *nullFlags, int nullFlagsLength, const Value &v, int codePage)
{
    switch (f.kind) {
    case FieldKind::Text: {
        QByteArray bytes = encodeText(cutText(v.toText(), f.length, codePage), codePage);
        if (bytes.size() > f.length)
            bytes.truncate(f.length);
        if (f.varBit >= 0 && nullFlags) {
            const bool shorter = bytes.size() < f.length;
            setBit(nullFlags, nullFlagsLength, f.varBit, shorter);
            std::memset(p, ' ', size_t(f.length));
            std::memcpy(p, bytes.constData(), size_t(bytes.size()));
            // For a value shorter than the field the last byte holds its length: "abc" in a V of
            // width 10 is written as abc, six spaces and a byte 3, with the bit set. A value that
            // fills the field clears the bit and uses the last byte as text.
            if (shorter)
                p[f.length - 1] = char(bytes.size());
            return;
        }
        std::memset(p, ' ', size_t(f.length));
        std::memcpy(p, bytes.constData(), size_t(bytes.size()));
        return;
    }
    case FieldKind::Binary: {
        QByteArray bytes = v.toBinary().left(f.length);
        std::memset(p, 0, size_t(f.length));
        std::memcpy(p, bytes.constData(), size_t(bytes.size()));
        if (f.varBit >= 0 && nullFlags) {
            const bool shorter = bytes.size() < f.length;
            setBit(nullFlags, nullFlagsLength, f.varBit, shorter);
            // Same scheme as for V fields, with zeros as padding, so it must come after the
            // padding is written.
            if (shorter)
                p[f.length - 1] = char(bytes.size());
        }
        return;
    }
    case FieldKind::Numeric: {
        const QByteArray t = v.toDecimal().toString(std::clamp(f.decimals, 0, 18)).toLatin1();
        std::memset(p, ' ', size_t(f.length));
        // Right-aligned, as 12.5 in width 6 with 2 decimals gives " 12.50". Text longer than the
        // field leaves it blank, so that the next field is not overwritten; storeRule refuses such
        // values beforehand.
        if (t.size() <= f.length)
            std::memcpy(p + f.length - t.size(), t.constData(), size_t(t.size()));
        return;
    }
    case FieldKind::Date: {
        const QDate d = v.toDate();
        if (!d.isValid()) {
            std::memset(p, ' ', 8);
            return;
        }
        // Padding the year with zeros keeps the field at exactly eight digits: the year 987
        // becomes "0987".
        const QByteArray t = QByteArray::number(d.year()).rightJustified(4, '0') + QByteArray::number(d.month()).rightJustified(2, '0')
                             + QByteArray::number(d.day()).rightJustified(2, '0');
        std::memcpy(p, t.constData(), 8);
        return;
    }
    case FieldKind::Logical:
        p[0] = v.toBool() ? 'T' : 'F';
        return;
    case FieldKind::Integer:
        writeLE32(p, quint32(v.toInt()));
        return;
    case FieldKind::Integer7:
        writeInteger7(p, v.toInt());
        return;
    case FieldKind::Currency: {
        // The amount is a 64-bit count of ten-thousandths, low half first: 12.34 is stored as
        // 123400. The unsigned cast keeps the two's complement bits of a negative amount through
        // the shift.
        const quint64 u = quint64(v.toDecimal().withScale(4).units());
        writeLE32(p, quint32(u & 0xFFFFFFFFu));
        writeLE32(p + 4, quint32(u >> 32));
        return;
    }
    case FieldKind::Double: {
        const double d = v.toDouble();
        std::memcpy(p, &d, 8);
        return;
    }
    case FieldKind::Double7: {
        unsigned char b[8];
        writeBEDouble(reinterpret_cast<char *>(b), v.toDouble());
        // The reverse of readDouble7, and it must follow the big-endian write, which puts the sign
        // in the first byte. At this point a set top bit means a negative value.
        if (b[0] & 0x80)
            for (unsigned char &c : b)
                c = static_cast<unsigned char>(~c);
        else
            b[0] |= 0x80;
        std::memcpy(p, b, 8);
        return;
    }
    case FieldKind::DateTime: {
        const QDateTime t = v.toDateTime();
        // An empty date-time is written as two zeros, which parseDateTime reads back as empty.
        writeLE32(p, t.isValid() ? quint32(t.date().toJulianDay()) : 0);
        writeLE32(p + 4, t.isValid() ? quint32(t.time().msecsSinceStartOfDay()) : 0);
        return;
    }
    case FieldKind::Timestamp7:
        writeTimestamp7(p, v.toDateTime());
        return;
    // No bytes are written for these: a memo field needs a block number, which comes from
    // placeMemo and goes in through writeMemoPointer, and the flags field is set bit by bit.
    case FieldKind::Memo:
    case FieldKind::BinaryMemo:
    case FieldKind::NullFlags:
        return;
    }
}

} // namespace tbl::dbfformat
