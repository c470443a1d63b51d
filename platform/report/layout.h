#pragma once
// Report layouts. A layout is a dBase-format table of layout records, one
// record per object, in a fixed record order, kept in a file with our own
// extension (LayoutExtension, memo file LayoutMemoExtension) so that the
// table test and the backup of tables and memo files pass it by.
//
// Record 1 stands for the layout as a whole: objtype 1, objcode 53. It holds
// the paper (name, width, height, orientation), the margins, the printer
// setup as text in `expr` (lines KEY=VALUE) and, in `tag` / `tag2`, a setup
// tied to one printer (`tag` the setup text, `tag2` the printer's name);
// its `hpos` (and `vpos`) shift the whole printout. The other records are
// bands (objtype 9) and printed objects: label 5, line 6, box 7, field 8,
// picture 17. Every printed object names its band in `band` (the band's
// kind code) and its `vpos` is measured from the top of that band, so
// moving `vpos` moves an object within its band and never into another.
//
// Positions and sizes are in ten-thousandths of an inch (UnitsPerInch).
// The program's calibration writes millimetre offsets into the file with
// 400 units per millimetre (CalibrationUnitsPerMm), its own rounding of
// 393.7; the renderer reads whatever the file holds.
#include "platform/report/errors.h"
#include "platform/table/dbf.h"
#include "platform/text/decimal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace report {

inline const QString LayoutExtension = QStringLiteral("lay");
inline const QString LayoutMemoExtension = QStringLiteral("lym");

constexpr double UnitsPerInch = 10000.0;
constexpr double UnitsPerMm = UnitsPerInch / 25.4;
constexpr int CalibrationUnitsPerMm = 400;

// objtype codes.
namespace ObjType {
constexpr int Layout = 1;
constexpr int Label = 5;
constexpr int Line = 6;
constexpr int Box = 7;
constexpr int Field = 8;
constexpr int Band = 9;
constexpr int Picture = 17;
} // namespace ObjType
// objcode of record 1, the layout and its printer setup.
constexpr int LayoutObjCode = 53;
// True for the printed objects, the ones the vertical calibration moves.
bool isPrintedObject(int objtype);

// Band kinds: the objcode of a band record and the `band` of an object.
enum class BandKind { PageHeader = 1, Detail = 2, PageFooter = 3, Summary = 4 };
QString bandKindName(BandKind kind);           // "pageheader", "detail", ...
bool bandKindFromName(const QString &name, BandKind *kind);

enum class Align { Left = 0, Right = 1, Center = 2 };
// Font style bits of `fontstyle`.
namespace FontStyle {
constexpr int Bold = 1;
constexpr int Italic = 2;
constexpr int Underline = 4;
} // namespace FontStyle

// One record after record 1: a band or a printed object (or a record of a
// type the engine does not print, kept so that record numbers stay true).
struct LayoutObject {
    int recno = 0;           // record number in the layout file
    int objtype = 0;
    int objcode = 0;
    QString name;            // free name (for readers of the source and for tests)
    BandKind band = BandKind::Detail;   // objects: the band they belong to
    double vpos = 0, hpos = 0, width = 0, height = 0;   // units
    QString expr;            // label: the text; field: the expression; picture: the image file
    QString picture;         // field: numeric or text picture
    Align align = Align::Left;   // pictures: Left keeps the image's shape, Right stretches it
    QString fontFace;
    double fontSize = 0;     // points; 0: the layout's default
    int fontStyle = 0;
    double penWidth = 0;     // units; 0: the default thin line
    QString penColor;        // "#rrggbb"; empty: black
    QString fillColor;       // boxes: "#rrggbb"; empty: not filled
    QString printWhen;       // expression; empty: always printed
    bool onePerPage = false; // detail band: one detail per page

    BandKind bandKind() const { return BandKind(objcode); }   // for band records
};

struct Layout {
    QString path;            // the file it was read from (or will be written to)

    // Record 1.
    QString paper = QStringLiteral("A4");   // A4, A5, A3, LETTER, LEGAL, CAMBIALE or "" (custom)
    double paperWidth = 0, paperHeight = 0; // units, portrait sheet; 0: from the paper name
    bool landscape = false;
    double marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0;
    double hshift = 0, vshift = 0;          // record 1's hpos and vpos
    QString setup;                          // printer setup text (`expr`)
    QString setupTag, setupTag2;            // `tag`, `tag2`
    QString table;                          // alias of the table the layout prints (may be empty)
    QString order;                          // order tag of a run (may be empty)
    QString fontFace = QStringLiteral("DejaVu Sans");   // default font of the layout
    double fontSize = 10;

    QList<LayoutObject> objects;            // records 2.. in record order

    // The sheet as printed (orientation applied), in units.
    double pageWidth() const;
    double pageHeight() const;
    const LayoutObject *band(BandKind kind) const;   // nullptr when the layout has none
};

// Size of a named paper in units (portrait); false for an unknown name.
bool paperSize(const QString &name, double *width, double *height);

// The table layout of layout files.
const tbl::Schema &layoutSchema();

// Opening and creating layout files through the file layer, with the
// layouts' own memo extension (LayoutMemoExtension), so that the backup of
// tables and memo files passes layouts by and no layout memo ever clashes
// with the memo file of a table of the same name.
std::unique_ptr<tbl::DbfFile> openLayoutFile(const QString &path, tbl::OpenOptions options);
std::unique_ptr<tbl::DbfFile> createLayoutFile(const QString &path, const tbl::Schema &schema);

// Reads a layout file afresh (shared, read-only). Throws tbl::TableError for
// file errors and ReportError(Layout) when record 1 is not a layout record,
// an object names a band the layout lacks, or a value makes no sense.
Layout readLayout(const QString &path);
// Writes `layout` as a new layout file at `path` (replacing it and its memo file).
void writeLayout(const QString &path, const Layout &layout);

// The file name of a layout: `name` with LayoutExtension added when it has
// no extension, in `folder` when relative (letter case of an existing file
// ignored).
QString layoutFileName(const QString &folder, const QString &name);

// --- rewriting positions in place (calibration)

// Adds `dh` units to record 1's hpos and `dv` units to the vpos of every
// printed object (types 5, 6, 7, 8, 17); bands and record 1 keep their vpos.
// The file is opened exclusively for the change.
void shiftLayout(const QString &path, const text::Decimal &dh, const text::Decimal &dv);

// objtype, vpos and hpos of every record in record order (deleted ones too).
struct RecordPosition {
    int objtype = 0;
    text::Decimal vpos;
    text::Decimal hpos;
};
QList<RecordPosition> readPositions(const QString &path);
// Writes positions[k] into record k+1 (objtype, vpos, hpos) for as many
// records as both have; returns how many were written.
int writePositions(const QString &path, const QList<RecordPosition> &positions);

} // namespace report
