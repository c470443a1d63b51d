#pragma once
// Readable sources of layouts. Each layout of the program is written as a
// text file (data/layouts/NAME.txt) and compiled into its layout file
// (NAME.lay) when a program folder is laid out. One statement per line; a
// line that begins with blanks continues the statement above; '#' starts a
// comment line. Records are written in the order of the statements.
//
//   layout paper=A4 orientation=portrait top=10mm bottom=10mm left=0 right=0
//          hpos=0 vpos=0 table=stacambiale order=nomedeb font="DejaVu Sans" size=10
//   setup "ORIENTATION=1"                 one line of the printer setup (expr)
//   printersetup printer="Laser" "PAPERSIZE=9"   a line of the setup tied to one printer
//   band pageheader height=20mm
//   band detail height=95mm onepage       "one detail per page"
//   band pagefooter height=10mm
//   band summary height=15mm
//   label band=detail hpos=10mm vpos=5mm width=60mm height=5mm text="Pagherò"
//         font="DejaVu Sans" size=12 style=bold align=left name=titolo
//   field band=detail hpos=150mm vpos=5mm width=40mm height=5mm expr="imp_cifre"
//         picture="999,999.99" align=right when="imp_cifre > 0"
//   line  band=detail hpos=10mm vpos=12mm width=180mm pen=0.3mm color=#000000
//   box   band=summary hpos=10mm vpos=0 width=180mm height=12mm pen=0.2mm fill=#eeeeee
//   image band=detail hpos=0 vpos=0 width=210mm height=100mm file="immagini/cambiale.png" stretch
//
// paper: A4 A5 A3 LETTER LEGAL CAMBIALE, or WIDTHxHEIGHT (210mmx100mm).
// Lengths: a number with mm, cm, in or pt, or a bare number of
// ten-thousandths of an inch; x y w h may stand for hpos vpos width height.
// Texts in double quotes take \" \\ and \n.
#include "platform/report/layout.h"

#include <QString>
#include <QStringList>

namespace report {

// Parses a layout source; `sourceName` names it in error messages.
// Throws ReportError(Source) with the file name and line.
Layout parseLayoutSource(const QString &text, const QString &sourceName);
// Reads the source file and writes its layout file.
void compileLayoutSource(const QString &sourcePath, const QString &layoutPath);
// Compiles every *.txt of `sourceDir` into `destDir`/NAME.lay (NAME the
// source's base name) and returns the layout files written, in name order.
// Stops at the first source that does not compile (ReportError(Source)).
QStringList compileLayoutFolder(const QString &sourceDir, const QString &destDir);

// The source text of a layout (for instance of a calibrated layout file),
// which parses back into the same layout.
QString layoutToSource(const Layout &layout);

} // namespace report
