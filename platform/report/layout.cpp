/*
 * Turns layout files into Layout values and back, and rewrites object positions in place. Reading
 * maps column names to indexes once per file, so columns may stand in another order or be partly
 * missing; it then checks record 1, loads the later records and lastly checks that printed objects
 * sit in a band the layout has. Writing relies on the fixed column list instead, whose order the
 * Col enum mirrors. The shift and position functions bypass Layout and touch single fields, so the
 * other columns keep their contents. Failed layout checks end in bad(), which throws a ReportError
 * naming the file.
 */
#include "platform/report/layout.h"

#include "platform/table/files.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace report {

using text::Decimal;
using text::Value;

// Decides which records need a valid band code in readLayout, get one written in writeLayout and
// are moved by shiftLayout. A new printable type must be added here, or all three will pass over
// it.
bool isPrintedObject(int objtype)
{
    return objtype == ObjType::Label || objtype == ObjType::Line || objtype == ObjType::Box
           || objtype == ObjType::Field || objtype == ObjType::Picture;
}

// A value outside the four kinds, possible through a cast from a stored code, gives an empty
// string.
QString bandKindName(BandKind kind)
{
    switch (kind) {
    case BandKind::PageHeader: return QStringLiteral("pageheader");
    case BandKind::Detail: return QStringLiteral("detail");
    case BandKind::PageFooter: return QStringLiteral("pagefooter");
    case BandKind::Summary: return QStringLiteral("summary");
    }
    return {};
}

// Compares against bandKindName, so the spellings live in one place; "DETAIL" gives Detail. On an
// unknown name *kind is left untouched.
bool bandKindFromName(const QString &name, BandKind *kind)
{
    for (BandKind k : {BandKind::PageHeader, BandKind::Detail, BandKind::PageFooter, BandKind::Summary}) {
        if (name.compare(bandKindName(k), Qt::CaseInsensitive) == 0) {
            *kind = k;
            return true;
        }
    }
    return false;
}

// The table is in millimetres and the result in layout units: A4 is 210 mm wide, and 210 * 10000 /
// 25.4 gives about 82677. For an unknown name the outputs keep what the caller put in them, which
// pageWidth and pageHeight rely on.
bool paperSize(const QString &name, double *width, double *height)
{
    struct Paper {
        const char *name;
        double w, h;   // millimetres
    };
    static const Paper papers[] = {
        {"A4", 210, 297},      {"A5", 148, 210},        {"A3", 297, 420},
        {"LETTER", 215.9, 279.4}, {"LEGAL", 215.9, 355.6},
        // The pre-printed bill form, fed as it is (wider than tall).
        {"CAMBIALE", 210, 100},
    };
    for (const Paper &p : papers) {
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            *width = p.w * UnitsPerMm;
            *height = p.h * UnitsPerMm;
            return true;
        }
    }
    return false;
}

// An explicit size counts only when both measures are positive; otherwise both come from the paper
// name, so a custom width is never paired with a named height. Landscape then swaps them: A4
// landscape is about 116929 units wide and 82677 high.
double Layout::pageWidth() const
{
    double w = paperWidth, h = paperHeight;
    if (w <= 0 || h <= 0)
        paperSize(paper, &w, &h);
    return landscape ? h : w;
}

double Layout::pageHeight() const
{
    double w = paperWidth, h = paperHeight;
    if (w <= 0 || h <= 0)
        paperSize(paper, &w, &h);
    return landscape ? w : h;
}

// The pointer refers into `objects`, so it must not be kept across a change to that list.
const LayoutObject *Layout::band(BandKind kind) const
{
    for (const LayoutObject &o : objects) {
        if (o.objtype == ObjType::Band && o.objcode == int(kind))
            return &o;
    }
    return nullptr;
}

// --- the table layout

namespace {

using tbl::FieldDef;

// Texts of a layout record (label texts, expressions, printer setups) go
// into memo fields, in the layout's own memo file.
FieldDef textField(const QString &name)
{
    return FieldDef::memo(name);
}

// The one definition of the columns: it gives layoutSchema its fields, RecordReader the names to
// look up and writeLayout its blank records. Its order must match the Col enum entry for entry.
const QList<FieldDef> &fieldList()
{
    static const QList<FieldDef> fields = {
        FieldDef::number(QStringLiteral("objtype"), 3, 0),
        FieldDef::number(QStringLiteral("objcode"), 3, 0),
        FieldDef::text(QStringLiteral("name"), 30),
        FieldDef::number(QStringLiteral("band"), 2, 0),
        FieldDef::number(QStringLiteral("vpos"), 12, 3),
        FieldDef::number(QStringLiteral("hpos"), 12, 3),
        FieldDef::number(QStringLiteral("height"), 12, 3),
        FieldDef::number(QStringLiteral("width"), 12, 3),
        textField(QStringLiteral("expr")),
        FieldDef::text(QStringLiteral("picture"), 40),
        FieldDef::number(QStringLiteral("align"), 1, 0),
        FieldDef::text(QStringLiteral("fontface"), 40),
        FieldDef::number(QStringLiteral("fontsize"), 5, 1),
        FieldDef::number(QStringLiteral("fontstyle"), 2, 0),
        FieldDef::number(QStringLiteral("penwidth"), 10, 3),
        FieldDef::text(QStringLiteral("pencolor"), 7),
        FieldDef::text(QStringLiteral("fillcolor"), 7),
        textField(QStringLiteral("printwhen")),
        FieldDef::logical(QStringLiteral("onepage")),
        FieldDef::text(QStringLiteral("paper"), 12),
        FieldDef::number(QStringLiteral("orient"), 1, 0),
        FieldDef::number(QStringLiteral("mtop"), 12, 3),
        FieldDef::number(QStringLiteral("mbottom"), 12, 3),
        FieldDef::number(QStringLiteral("mleft"), 12, 3),
        FieldDef::number(QStringLiteral("mright"), 12, 3),
        FieldDef::text(QStringLiteral("table"), 30),
        FieldDef::text(QStringLiteral("order"), 30),
        textField(QStringLiteral("tag")),
        textField(QStringLiteral("tag2")),
    };
    return fields;
}

// Indexes into fieldList() and into the records writeLayout builds. A column added to one list
// needs its entry at the same place in the other; cCount stays last because it sizes
// RecordReader's map.
enum Col {
    cObjtype, cObjcode, cName, cBand, cVpos, cHpos, cHeight, cWidth, cExpr, cPicture, cAlign,
    cFontface, cFontsize, cFontstyle, cPenwidth, cPencolor, cFillcolor, cPrintwhen, cOnepage,
    cPaper, cOrient, cMtop, cMbottom, cMleft, cMright, cTable, cOrder, cTag, cTag2, cCount
};

// Declared noreturn because callers go straight on after a failed check, relying on the tested
// condition from there. The message shows the bare file name, without its folder.
[[noreturn]] void bad(const QString &path, const QString &why)
{
    throw ReportError(ReportError::Kind::Layout,
                      QStringLiteral("Il layout \"%1\" non è valido: %2.").arg(QFileInfo(path).fileName(), why));
}

// Reads one record through the column map of a file (a column the file
// lacks reads as the null value).
class RecordReader {
public:
    // Looks the names up once, so value() needs only an array access per field. The reader keeps a
    // reference to the file, which must therefore outlive it.
    explicit RecordReader(const tbl::DbfFile &file) : m_file(file)
    {
        const auto &fields = fieldList();
        for (int c = 0; c < cCount; ++c)
            m_index[c] = file.schema().indexOf(fields.at(c).name);
    }
    bool has(Col c) const { return m_index[c] >= 0; }
    void load(int recno) { m_record = m_file.read(recno); }
    // The size test also covers a call made before load(), when the record is still empty and
    // there is nothing to index.
    Value value(Col c) const
    {
        const int i = m_index[c];
        return i >= 0 && i < m_record.size() ? m_record.at(i) : Value();
    }
    double number(Col c) const { return value(c).toDecimal().toDouble(); }
    // Rounds to a whole number first, so that units() holds the value itself and not one scaled by
    // decimal places: a stored 8.00 gives 8, not 800.
    int integer(Col c) const { return int(value(c).toDecimal().rounded(0).units()); }
    // Drops trailing blanks only; leading ones are part of the value. memo() trims nothing, so
    // label texts and setups keep their final spaces and line ends.
    QString text(Col c) const
    {
        QString s = value(c).toText();
        while (!s.isEmpty() && s.back().isSpace())
            s.chop(1);
        return s;
    }
    QString memo(Col c) const { return value(c).toText(); }

private:
    const tbl::DbfFile &m_file;
    int m_index[cCount];
    tbl::Record m_record;
};

void checkColor(const QString &path, int recno, const QString &color)
{
    if (color.isEmpty())
        return;
    // `ok` guards the loop as well: a string of the wrong length never reaches at(i). "#1A2b3C"
    // passes, while "red" fails on its length.
    bool ok = color.size() == 7 && color.at(0) == QLatin1Char('#');
    for (int i = 1; ok && i < 7; ++i)
        ok = QStringLiteral("0123456789abcdefABCDEF").contains(color.at(i));
    if (!ok)
        bad(path, QStringLiteral("il record %1 ha un colore non valido (\"%2\")").arg(recno).arg(color));
}

} // namespace

const tbl::Schema &layoutSchema()
{
    static const tbl::Schema schema(fieldList());
    return schema;
}

// `options` is a copy, and its memo extension is overwritten whatever the caller set, so callers
// choose only things such as the lock and read-only mode.
std::unique_ptr<tbl::DbfFile> openLayoutFile(const QString &path, tbl::OpenOptions options)
{
    options.memoExtension = LayoutMemoExtension;
    return tbl::DbfFile::open(path, options);
}

std::unique_ptr<tbl::DbfFile> createLayoutFile(const QString &path, const tbl::Schema &schema)
{
    tbl::OpenOptions options;
    options.lock = tbl::LockMode::Exclusive;
    options.memoExtension = LayoutMemoExtension;
    return tbl::DbfFile::create(path, schema, options);
}

Layout readLayout(const QString &path)
{
    tbl::OpenOptions options;
    options.lock = tbl::LockMode::Shared;
    options.readOnly = true;
    std::unique_ptr<tbl::DbfFile> file = openLayoutFile(path, options);
    RecordReader r(*file);
    // These three are the columns a layout cannot do without; the others may be missing, since
    // RecordReader answers for them with a null value.
    if (!r.has(cObjtype) || !r.has(cVpos) || !r.has(cHpos))
        bad(path, QStringLiteral("mancano i campi objtype, vpos o hpos"));
    const int count = file->recordCount();
    if (count < 1)
        bad(path, QStringLiteral("manca il record del layout"));

    Layout layout;
    layout.path = path;
    r.load(1);
    // The objcode is compared only if the file has that column; without it, objtype 1 is enough.
    if (r.integer(cObjtype) != ObjType::Layout || (r.has(cObjcode) && r.integer(cObjcode) != LayoutObjCode))
        bad(path, QStringLiteral("il primo record non descrive il layout"));
    layout.hshift = r.number(cHpos);
    layout.vshift = r.number(cVpos);
    layout.paperWidth = r.number(cWidth);
    layout.paperHeight = r.number(cHeight);
    layout.paper = r.text(cPaper).toUpper();
    layout.landscape = r.integer(cOrient) == 1;
    layout.marginTop = r.number(cMtop);
    layout.marginBottom = r.number(cMbottom);
    layout.marginLeft = r.number(cMleft);
    layout.marginRight = r.number(cMright);
    layout.setup = r.memo(cExpr);
    layout.setupTag = r.memo(cTag);
    layout.setupTag2 = r.memo(cTag2);
    layout.table = r.text(cTable);
    layout.order = r.text(cOrder);
    // A blank font name, or a size that is not positive, leaves the defaults set in the Layout
    // struct.
    if (!r.text(cFontface).isEmpty())
        layout.fontFace = r.text(cFontface);
    if (r.number(cFontsize) > 0)
        layout.fontSize = r.number(cFontsize);
    // Here the paper name is only tested. The sizes found are dropped and the layout keeps its
    // own, so pageWidth and pageHeight look the name up again when asked.
    if (layout.paperWidth <= 0 || layout.paperHeight <= 0) {
        double w = 0, h = 0;
        if (!paperSize(layout.paper, &w, &h))
            bad(path, QStringLiteral("il formato carta \"%1\" non è noto e il layout non ne dà le misure").arg(layout.paper));
    }

    // Indexed directly by band code 1 to 4, so slot 0 stays unused. The range check on objcode
    // below must come before any access to it.
    bool seen[5] = {};
    for (int recno = 2; recno <= count; ++recno) {
        if (file->isDeleted(recno))
            continue;
        r.load(recno);
        LayoutObject o;
        // Skipped deleted records make list positions and record numbers drift apart: with record
        // 3 deleted, objects[1] is record 4. Messages and callers need the number kept here.
        o.recno = recno;
        o.objtype = r.integer(cObjtype);
        o.objcode = r.integer(cObjcode);
        o.name = r.text(cName);
        o.vpos = r.number(cVpos);
        o.hpos = r.number(cHpos);
        o.width = r.number(cWidth);
        o.height = r.number(cHeight);
        o.expr = r.memo(cExpr);
        o.picture = r.text(cPicture);
        const int align = r.integer(cAlign);
        // Codes other than 1 and 2 fall back to Left instead of being rejected.
        o.align = align == 1 ? Align::Right : align == 2 ? Align::Center : Align::Left;
        o.fontFace = r.text(cFontface);
        o.fontSize = r.number(cFontsize);
        o.fontStyle = r.integer(cFontstyle);
        o.penWidth = r.number(cPenwidth);
        o.penColor = r.text(cPencolor);
        o.fillColor = r.text(cFillcolor);
        o.printWhen = r.memo(cPrintwhen).trimmed();
        o.onePerPage = r.value(cOnepage).toBool();
        checkColor(path, recno, o.penColor);
        checkColor(path, recno, o.fillColor);
        if (o.objtype == ObjType::Band) {
            if (o.objcode < 1 || o.objcode > 4)
                bad(path, QStringLiteral("il record %1 è una banda di tipo sconosciuto (%2)").arg(recno).arg(o.objcode));
            if (seen[o.objcode])
                bad(path, QStringLiteral("la banda \"%1\" compare due volte").arg(bandKindName(BandKind(o.objcode))));
            seen[o.objcode] = true;
            if (o.height < 0)
                bad(path, QStringLiteral("la banda del record %1 ha un'altezza negativa").arg(recno));
        } else if (isPrintedObject(o.objtype)) {
            // A null or out-of-range code must be stopped here, because the value is cast to
            // BandKind and later used as an index into `seen`.
            const int band = r.integer(cBand);
            if (band < 1 || band > 4)
                bad(path, QStringLiteral("l'oggetto del record %1 non indica la sua banda").arg(recno));
            o.band = BandKind(band);
            if (o.width < 0 || o.height < 0)
                bad(path, QStringLiteral("l'oggetto del record %1 ha misure negative").arg(recno));
        }
        layout.objects.append(o);
    }
    // Runs after all records are loaded because an object may stand before its band in the file.
    // The test on the type matters: other records still carry the default band, Detail, which the
    // layout may not have.
    for (const LayoutObject &o : layout.objects) {
        if (isPrintedObject(o.objtype) && !seen[int(o.band)])
            bad(path, QStringLiteral("l'oggetto del record %1 sta nella banda \"%2\", che il layout non ha")
                          .arg(o.recno)
                          .arg(bandKindName(o.band)));
    }
    return layout;
}

void writeLayout(const QString &path, const Layout &layout)
{
    std::unique_ptr<tbl::DbfFile> file = createLayoutFile(path, layoutSchema());
    // Three decimals, matching the scale of the position, size, margin and pen width columns; font
    // sizes are converted with one decimal for the same reason.
    auto num = [](double v) { return Value(Decimal::fromDouble(v, 3)); };
    // Starts from an empty value for every column, in fieldList order, so that rec[cXxx] can be
    // assigned by index and columns not set later still hold a value of their own type.
    auto blank = [&]() {
        tbl::Record rec;
        for (const FieldDef &f : fieldList())
            rec.append(tbl::DbfFile::emptyValue(f));
        return rec;
    };
    tbl::Record first = blank();
    first[cObjtype] = Value(Decimal(ObjType::Layout));
    first[cObjcode] = Value(Decimal(LayoutObjCode));
    first[cHpos] = num(layout.hshift);
    first[cVpos] = num(layout.vshift);
    double w = layout.paperWidth, h = layout.paperHeight;
    // When a measure is missing, the named size goes into the file. A layout with paper A4 and
    // sizes 0 is stored as 82677.165 by 116929.134 and reads back with these explicit sizes, which
    // then take precedence over the paper name.
    if ((w <= 0 || h <= 0) && !paperSize(layout.paper, &w, &h))
        bad(path, QStringLiteral("il formato carta \"%1\" non è noto e il layout non ne dà le misure").arg(layout.paper));
    first[cWidth] = num(w);
    first[cHeight] = num(h);
    first[cPaper] = Value(layout.paper);
    first[cOrient] = Value(Decimal(layout.landscape ? 1 : 0));
    first[cMtop] = num(layout.marginTop);
    first[cMbottom] = num(layout.marginBottom);
    first[cMleft] = num(layout.marginLeft);
    first[cMright] = num(layout.marginRight);
    first[cExpr] = Value(layout.setup);
    first[cTag] = Value(layout.setupTag);
    first[cTag2] = Value(layout.setupTag2);
    first[cTable] = Value(layout.table);
    first[cOrder] = Value(layout.order);
    first[cFontface] = Value(layout.fontFace);
    first[cFontsize] = Value(Decimal::fromDouble(layout.fontSize, 1));
    file->append(first);

    // Records are numbered by list position: objects[k] becomes record k + 2, and the old o.recno
    // plays no part. A layout read from a file with deleted records is thus renumbered.
    for (const LayoutObject &o : layout.objects) {
        tbl::Record rec = blank();
        rec[cObjtype] = Value(Decimal(o.objtype));
        rec[cObjcode] = Value(Decimal(o.objcode));
        rec[cName] = Value(o.name);
        // Bands and other records leave the column empty; otherwise the struct's default would
        // mark them as belonging to the detail band.
        if (isPrintedObject(o.objtype))
            rec[cBand] = Value(Decimal(int(o.band)));
        rec[cVpos] = num(o.vpos);
        rec[cHpos] = num(o.hpos);
        rec[cHeight] = num(o.height);
        rec[cWidth] = num(o.width);
        rec[cExpr] = Value(o.expr);
        rec[cPicture] = Value(o.picture);
        // The enum values 0, 1 and 2 are the stored codes readLayout maps back, so they must not
        // be renumbered.
        rec[cAlign] = Value(Decimal(int(o.align)));
        rec[cFontface] = Value(o.fontFace);
        rec[cFontsize] = Value(Decimal::fromDouble(o.fontSize, 1));
        rec[cFontstyle] = Value(Decimal(o.fontStyle));
        rec[cPenwidth] = num(o.penWidth);
        rec[cPencolor] = Value(o.penColor);
        rec[cFillcolor] = Value(o.fillColor);
        rec[cPrintwhen] = Value(o.printWhen);
        rec[cOnepage] = Value(o.onePerPage);
        file->append(rec);
    }
    file->flush();
}

// Builds the full path first and only then looks at the disk. If no file matches, the built path
// is returned, so it can also name a layout still to be created. With folder "/dati",
// "stampe\bolla" becomes "/dati/stampe/bolla.lay".
QString layoutFileName(const QString &folder, const QString &name)
{
    QString file = name;
    // Done before QFileInfo sees the name, because a backslash is not a path separator for it on
    // every platform.
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Any suffix counts as an extension: "listino.2" is kept as it is and gets no LayoutExtension.
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + LayoutExtension;
    if (QFileInfo(file).isRelative() && !folder.isEmpty())
        file = QDir(folder).filePath(file);
    // An exact match wins; the folder search for another spelling runs only when there is none.
    if (!QFileInfo::exists(file)) {
        const QFileInfo fi(file);
        const QString found = tbl::findFile(fi.absolutePath(), fi.fileName());
        if (!found.isEmpty())
            return found;
    }
    return file;
}

namespace {

// The columns of a layout file that place its objects: objtype, vpos, hpos.
struct PositionColumns {
    // The order matters: callers unpack the struct by position as [iType, iV, iH], so swapping
    // members would silently swap vertical and horizontal.
    int type, v, h;
};

PositionColumns positionColumns(const QString &path, const tbl::DbfFile &file)
{
    const tbl::Schema &schema = file.schema();
    const PositionColumns c{schema.indexOf(QStringLiteral("objtype")), schema.indexOf(QStringLiteral("vpos")),
                            schema.indexOf(QStringLiteral("hpos"))};
    if (c.type < 0 || c.v < 0 || c.h < 0)
        bad(path, QStringLiteral("mancano i campi objtype, vpos o hpos"));
    return c;
}

// Rounds as RecordReader::integer does, so both ways of reading see the same type.
int objtypeAt(const tbl::DbfFile &file, int recno, int column)
{
    return int(file.readField(recno, column).toDecimal().rounded(0).units());
}

} // namespace

void shiftLayout(const QString &path, const Decimal &dh, const Decimal &dv)
{
    tbl::OpenOptions options;
    options.lock = tbl::LockMode::Exclusive;
    std::unique_ptr<tbl::DbfFile> file = openLayoutFile(path, options);
    const auto [iType, iV, iH] = positionColumns(path, *file);
    const int count = file->recordCount();
    if (count < 1)
        bad(path, QStringLiteral("manca il record del layout"));
    // Horizontally one write is enough, since record 1's hpos shifts the whole printout. The sum
    // stays in Decimal, with no detour through double as in readLayout.
    if (!dh.isZero())
        file->writeField(1, iH, Value(file->readField(1, iH).toDecimal() + dh));
    if (!dv.isZero()) {
        // Record 1 is left out by its type, not by the loop start. Deleted records are moved too.
        // With dv = 400, a label at vpos 1200 goes to 1600 and a band keeps its value.
        for (int recno = 1; recno <= count; ++recno) {
            const int type = objtypeAt(*file, recno, iType);
            if (isPrintedObject(type))
                file->writeField(recno, iV, Value(file->readField(recno, iV).toDecimal() + dv));
        }
    }
    file->flush();
}

QList<RecordPosition> readPositions(const QString &path)
{
    tbl::OpenOptions options;
    options.lock = tbl::LockMode::Shared;
    options.readOnly = true;
    std::unique_ptr<tbl::DbfFile> file = openLayoutFile(path, options);
    const auto [iType, iV, iH] = positionColumns(path, *file);
    QList<RecordPosition> out;
    // No record may be skipped here: writePositions matches by place, so entry k must belong to
    // record k + 1.
    for (int recno = 1; recno <= file->recordCount(); ++recno) {
        RecordPosition p;
        p.objtype = objtypeAt(*file, recno, iType);
        p.vpos = file->readField(recno, iV).toDecimal();
        p.hpos = file->readField(recno, iH).toDecimal();
        out.append(p);
    }
    return out;
}

int writePositions(const QString &path, const QList<RecordPosition> &positions)
{
    tbl::OpenOptions options;
    options.lock = tbl::LockMode::Exclusive;
    std::unique_ptr<tbl::DbfFile> file = openLayoutFile(path, options);
    const auto [iType, iV, iH] = positionColumns(path, *file);
    // The shorter side sets the limit: 12 positions for a file of 10 records write 10, and with 8
    // positions records 9 and 10 stay unchanged. No records are added.
    const int n = std::min(int(positions.size()), file->recordCount());
    for (int k = 0; k < n; ++k) {
        file->writeField(k + 1, iType, Value(Decimal(positions.at(k).objtype)));
        file->writeField(k + 1, iV, Value(positions.at(k).vpos));
        file->writeField(k + 1, iH, Value(positions.at(k).hpos));
    }
    file->flush();
    return n;
}

} // namespace report
