/*
 * Describes the program's tables in code and converts their rows to typed structs and back.
 * build() pairs a table name with its fields, index tags, starting records and, where there is
 * one, its typed row's layout; tables() builds that list once and findTable() searches it. The
 * typed rows, generated by macros, read and write a record purely by position, so a schema here
 * and the row's CAMBIALI_RIGA_ list must keep the same order. verificaTracciato() compares a
 * cursor with such a layout, and rigaVerificata() does so before it hands out a row.
 */
#include "core/datamodel.h"

#include "platform/table/session.h"

#include <QDate>
#include <QDateTime>

// Widths chosen here where the tables leave them to us (each marked
// "chosen"): they are bounded by the bill fields that receive the values.

namespace core {
namespace {

using tbl::FieldDef;
using tbl::Schema;
using text::Decimal;
using text::Value;

FieldDef C(const QString &n, int len) { return FieldDef::text(n, len); }
// The width counts the decimal point: 12 with 3 decimals leaves 12 - 3 - 1 = 8 digits before it,
// and 10 with 2 decimals holds at most 9999999.99.
FieldDef N(const QString &n, int len, int dec) { return FieldDef::number(n, len, dec); }
FieldDef D(const QString &n) { return FieldDef::date(n); }
FieldDef L(const QString &n) { return FieldDef::logical(n); }
FieldDef M(const QString &n) { return FieldDef::memo(n); }
FieldDef I(const QString &n) { return FieldDef::integer(n); }
FieldDef T(const QString &n) { return FieldDef::dateTime(n); }

// The key is an index expression kept as text; nothing here evaluates it, so a field name misspelt
// in it passes unnoticed by this code.
TagDef tag(const QString &name, const char *key)
{
    return {name, QString::fromLatin1(key)};
}

// Takes the first schema by value, so the caller's copy keeps its own fields. The second one's
// fields follow in order: the bill's 43 and the 7 status fields make an archived bill of 50, with
// incasso at position 44.
Schema concat(Schema a, const Schema &b)
{
    for (const auto &f : b.fields())
        a.append(f);
    return a;
}

// The seven status fields of an archived bill (fields 44 to 50).
Schema statoCambiale()
{
    return {L(campi::incasso), L(campi::protesto), D(campi::dataincpro), C(campi::bancainca, 50),
            D(campi::datapresen), L(campi::inpresent), L(campi::presentato)};
}

Schema scadenze()
{
    // The amount has the width of the bill's imp_cifre (10,2), so an amount that fits one fits the
    // other.
    return {N(campi::nr_mod, 10, 0), D(campi::data_scad), N(campi::importo, 10, 2), C(campi::implett, 100)};
}

Schema ammortamento()
{
    // Order read by position into RigaPiano. The plan print tables repeat these columns at their
    // end, but with ratetot in place of scadenza, which they already hold among the heading
    // fields.
    return {I(campi::nrata), N(campi::capitale, 12, 2), N(campi::tasso, 8, 2), N(campi::qinteres, 12, 2),
            N(campi::qcapita, 12, 2), N(campi::imprata, 12, 2), I(campi::rateanno), D(campi::scadenza)};
}

// Settings: `descriz` must hold the window caption and a bank's name (70
// characters in the bill), `stato` small integers: widths chosen.
Schema config()
{
    // configRecord() fills these two by position, so a field added or moved here needs the same
    // change there.
    return {C(campi::descriz, 80), N(campi::stato, 5, 0)};
}

// Snapshot of the bill layouts' positions. Widths chosen: layout units are
// 1/400 mm, so a position of a page with any calibration shift stays far
// below 10^8; three decimals keep any fractional position unchanged.
Schema reportreset()
{
    return {N(campi::objtype, 3, 0), N(campi::vpos, 12, 3), N(campi::hpos, 12, 3), C(campi::nmf, 10)};
}

Schema ruecktext()
{
    Schema s;
    // Fields rt_rg01 to rt_rg24, one for each line of text. The bound is the only place that sets
    // how many there are.
    for (int i = 1; i <= 24; ++i)
        s.append(C(campi::rt_rg(i), 52));
    return s;
}

// The bordereau lines. Widths chosen: `cmbpiazza` holds "ABI: " + 8 + two
// blanks + "CAB: " + 8 = 28 characters; the debtor's name as in the bill
// (70); the bank as `config`'s `descriz` (80); the total wider than one amount.
Schema distinta()
{
    return {I(campi::numprogr), N(campi::cmbimporto, 12, 2), C(campi::cmbpiazza, 30), D(campi::cmbscadenz),
            C(campi::cmbdebitor, 70), C(campi::banca, 80), D(campi::datapres), C(campi::domcap, 6),
            C(campi::domcitta, 50), N(campi::sommaval, 14, 2)};
}

// The bill record's first 28 fields as the due-date list and the plan print
// tables both hold them (the bank's name 50 wide, not the bill's 70).
Schema intestazioneStampa()
{
    // Same names in the same order as the start of tracciato_cambiale(). Both print tables append
    // their own fields after these 28, so one inserted here shifts the position of all that follow
    // and must be matched in RigaScadenzario and RigaStampaPiano.
    return {C(campi::firma1nc, 50), C(campi::firma1cf, 20), C(campi::firma2nc, 50), C(campi::firma2cf, 20),
            C(campi::avallo1nc, 50), C(campi::avallo1cf, 20), C(campi::avallo2nc, 50), C(campi::avallo2cf, 20),
            C(campi::beneficiar, 50), D(campi::scadenza), C(campi::luogodata, 50), N(campi::imp_cifre, 10, 2),
            C(campi::imp_lett, kImpLettWidth), C(campi::dom_nome, 50), C(campi::dom_ind, 50), C(campi::dom_citta, 50),
            C(campi::dom_cap, 6), C(campi::dom_prov, 70), C(campi::deb_nome, 70), C(campi::deb_cf, 40),
            C(campi::deb_ind, 50), C(campi::deb_cap, 6), C(campi::deb_citta, 50), C(campi::deb_prov, 8),
            C(campi::pagare, 8), N(campi::nr_record, 10, 0), C(campi::abi, 8), C(campi::cab, 8)};
}

// The due-date list: 47 fields.
Schema stascadenze()
{
    // 28 heading fields and 19 more. Shared names do not mean shared types: riserva01 is a number
    // here but text in the bill, and codicecamb is a date and time here but a plain date in the
    // plan print tables.
    return concat(intestazioneStampa(),
                  Schema{T(campi::codicecamb), N(campi::riserva01, 12, 2), C(campi::riserva02, 50),
            C(campi::riserva03, 30), C(campi::riserva04, 30), C(campi::riserva05, 30), C(campi::riserva06, 30), C(campi::riserva07, 15),
            C(campi::riserva08, 15), C(campi::riserva09, 15), C(campi::riserva10, 15), L(campi::incasso),
            L(campi::protesto), D(campi::dataincpro), C(campi::bancainca, 50), C(campi::bancafilia, 50),
            D(campi::datapresen), L(campi::inpresent), L(campi::presentato)});
}

// The debtor registry. Widths chosen for the boxes that set no limit: the
// names as the bill's debtor name (70), streets and towns as the bill's (50).
Schema clieanaSenzaNote()
{
    // 11 fields for the debtor and 10 for each of the two guarantors, 31 in all. The memo stays
    // out of this list because the debtor card, built on the same fields, does without it.
    Schema s{C(campi::deb_cod, 20), C(campi::nome, 70), C(campi::vianum, 50), C(campi::cap, 5), C(campi::citta, 50),
             C(campi::prov, 2), C(campi::telpriv, 12), C(campi::teluff, 12), C(campi::telcell1, 12),
             C(campi::codfisc0, 20), C(campi::pariva, 20)};
    for (int g = 1; g <= 2; ++g) {
        // The guarantor's number is added to the debtor's field name: nome gives nome1 and nome2,
        // pariva gives pariva1 and pariva2.
        auto f = [g](const QString &base, int len) { return C(campi::garante(base, g), len); };
        s.append(f(campi::nome, 70));
        s.append(f(campi::vianum, 50));
        s.append(f(campi::cap, 5));
        s.append(f(campi::citta, 50));
        s.append(f(campi::prov, 2));
        s.append(f(campi::telpriv, 12));
        s.append(f(campi::teluff, 12));
        s.append(f(campi::telcell1, g == 1 ? 10 : 12));   // telcell11 takes 10, telcell12 12
        // The base is spelt out because the debtor's own field is codfisc0: that constant as a
        // base would give codfisc01.
        s.append(f(QStringLiteral("codfisc"), 20));   // codfisc1, codfisc2
        s.append(f(campi::pariva, 20));
    }
    return s;
}

Schema clieana()
{
    Schema s = clieanaSenzaNote();
    // Appended last, so the 31 fields before it keep the same positions as in the debtor card.
    s.append(M(campi::varie));
    return s;
}

// The debtor card: the debtor's particulars by name, then the card's own
// fields (chosen: riserva01 and riserva02 spare, riserva05 one notes line of 90).
Schema staclieana()
{
    return concat(clieanaSenzaNote(), Schema{C(campi::riserva01, 50), C(campi::riserva02, 50),
                                             C(campi::riserva03, 20), C(campi::riserva04, 20),
                                             C(campi::riserva05, 90)});
}

// The bank registry. Widths chosen: the name as the bill's bank name (70),
// the street as the bill's (50), the town as the bill's `ris002` (30).
Schema banche()
{
    return {C(campi::ba_cod, 20), C(campi::ba_nome, 70), C(campi::ba_filiale, 50), C(campi::ba_via, 50),
            C(campi::ba_citta, 30), C(campi::ba_cap, 5), C(campi::ba_prov, 2), C(campi::ba_tel1, 20),
            C(campi::ba_tel2, 20), C(campi::ba_fax, 20), C(campi::ba_cc, 15), C(campi::ba_abi, 5),
            C(campi::ba_cab, 5), C(campi::ba_iban, 40)};
}

// The beneficiary registry. Widths chosen: the name as the bill's
// beneficiary (50), street and town 50, the notes the widest text field.
Schema archbenef()
{
    return {C(campi::ben_cod, 20), C(campi::ben_nome, 50), C(campi::ben_via, 50), C(campi::ben_cap, 5),
            C(campi::ben_citta, 50), C(campi::ben_prov, 2), C(campi::ben_tel, 12), C(campi::ben_tel1, 12),
            C(campi::ben_cell, 12), C(campi::ben_cf, 20), C(campi::pariva, 15), C(campi::ben_email, 34),
            C(campi::varie, 254)};
}

// The plan print tables, 56 fields. `pariva` takes the bill's whole VAT
// number (20), so an Italian one of 11 digits is never cut.
Schema pianoammort()
{
    // 28 heading fields and 28 more. The last eight carry the instalment; pianoammort and
    // pianoammort01 both use this layout and the same typed row.
    return concat(intestazioneStampa(),
                  Schema{C(campi::pariva, 20), D(campi::codicecamb), C(campi::riserva01, 50), C(campi::riserva02, 50),
            C(campi::riserva03, 30), C(campi::riserva04, 30), C(campi::riserva05, 30), C(campi::riserva06, 30),
            C(campi::riserva07, 15), C(campi::riserva08, 15), C(campi::riserva09, 15), C(campi::riserva10, 15),
            L(campi::incasso), L(campi::protesto), D(campi::dataincpro), C(campi::bancainca, 50),
            C(campi::bancafilia, 50), D(campi::datapresen), L(campi::inpresent), L(campi::presentato),
            I(campi::nrata), N(campi::capitale, 12, 2), N(campi::tasso, 8, 2), N(campi::qinteres, 12, 2),
            N(campi::qcapita, 12, 2), N(campi::imprata, 12, 2), I(campi::rateanno), I(campi::ratetot)});
}

Schema righe60()
{
    // Fields rigo1 to rigo10, the whole layout of both pianoammortscr and scontoscr; a change here
    // alters the two tables together.
    Schema s;
    for (int i = 1; i <= 10; ++i)
        s.append(C(campi::rigo(i), 60));
    return s;
}

Schema sconto()
{
    // Order read by position into RigaSconto. The two "numeri" columns are 14 wide against 12 for
    // the amounts, which gives them 11 digits before the point instead of 9.
    return {I(campi::nrata), N(campi::importo, 12, 2), D(campi::inisconto), D(campi::scadenza), I(campi::giorni),
            I(campi::giornival), I(campi::giornitot), N(campi::speseinc, 12, 2), N(campi::spincealsp, 12, 2),
            N(campi::interessi, 12, 2), N(campi::intfinean, 12, 2), N(campi::nettoric, 12, 2),
            N(campi::debitores, 12, 2), N(campi::speseanno, 12, 2), N(campi::numeri, 14, 2),
            N(campi::numfiann, 14, 2), N(campi::intespese, 12, 2), N(campi::intspfiann, 12, 2),
            N(campi::tassomens, 12, 2), N(campi::tassoanno, 12, 2), N(campi::tassooneri, 12, 2),
            N(campi::taeg, 12, 2)};
}

Record configRecord(const QString &descriz, int stato)
{
    // The state goes in as a Decimal, not an int, because stato is a numeric field ('N'), the same
    // kind of value blankRecord() gives such a field.
    return {Value(descriz), Value(Decimal(stato))};
}

// The settings as shipped: numbering of the bill code on, archiving on,
// code at the bottom, "Stampa Dimensione Cambiale" off, the euro sign as
// symbol but not printed, "Compila da Archivi" off.
QList<Record> configRecords()
{
    QList<Record> r;
    // Fills all the rows first, so that settings not named below still exist as an empty text and
    // 0, and the assignments by index that follow have a row to land on.
    for (int i = 1; i <= config::kRecords; ++i)
        r.append(configRecord(QString(), 0));
    // The config constants are record numbers counted from 1, the list counts from 0, hence the -
    // 1 throughout. A constant above kRecords would write past the end of the list.
    r[config::kStampaCodice - 1] = configRecord(QStringLiteral("Stampa codice"), 1);
    r[config::kArchivia - 1] = configRecord(QStringLiteral("Archivia Cambiali"), 1);
    r[config::kCodicePosizione - 1] = configRecord(QStringLiteral("Cod. Basso/Alto"), 1);
    r[config::kAllineamento - 1] = configRecord(QStringLiteral("Dx/Sx/Cx"), 1);
    r[config::kCentrato - 1] = configRecord(QStringLiteral("Modulo centrato"), 0);
    r[config::kDimensione - 1] = configRecord(QString(), 0);
    r[config::kSimbolo - 1] = configRecord(QStringLiteral("\u20ac"), 0);
    r[config::kCompilaArchivi - 1] = configRecord(QString(), 0);
    r[config::kTitolo - 1] = configRecord(QStringLiteral("Gestione Cambiali"), 0);
    return r;
}

Record modulocambialeRecord()
{
    // The one row the bill table starts with: blank but for nr_record, which is 1. The position is
    // looked up by name, so the field may move within the layout but must stay in it.
    const Schema s = tracciato_cambiale();
    Record r = blankRecord(s);
    r[s.indexOf(campi::nr_record)] = Value(Decimal(1));
    return r;
}

// The typed row of each table whose rows the core passes around.
void tipizza(QList<TableDef> &t)
{
    // Several tables can share a typed row, as the three bill tables share RigaCambiale. The
    // pointers stay valid because each layout is a static inside its tracciato() function. Tables
    // not listed, such as clieana or banche, are left as build() made them.
    const QList<QPair<QString, const Tracciato *>> righe{
        {tabelle::modulocambiale, &RigaCambiale::tracciato()}, {tabelle::stacambiale, &RigaCambiale::tracciato()},
        {tabelle::archbendeb, &RigaCambiale::tracciato()},     {tabelle::archcambiali, &CambialeArchiviata::tracciato()},
        {tabelle::starchivio, &CambialeArchiviata::tracciato()}, {tabelle::scadenze, &RigaScadenza::tracciato()},
        {tabelle::ammortamento, &RigaPiano::tracciato()},      {tabelle::distinta, &RigaDistinta::tracciato()},
        {tabelle::sconto, &RigaSconto::tracciato()},           {tabelle::pianoammort, &RigaStampaPiano::tracciato()},
        {tabelle::pianoammort01, &RigaStampaPiano::tracciato()}, {tabelle::stascadenze, &RigaScadenzario::tracciato()},
    };
    // Names are compared exactly, which is enough here: both sides come from the same tabelle
    // constants.
    for (TableDef &d : t)
        for (const auto &[name, riga] : righe)
            if (d.name == name)
                d.riga = riga;
}

QList<TableDef> build()
{
    // One schema serves the working bill, its print table and archbendeb, and its extended form
    // serves archcambiali and starchivio, so a field added to the bill reaches all five tables at
    // once.
    const Schema bill = tracciato_cambiale();
    const Schema archived = concat(bill, statoCambiale());
    // Upper case without outer blanks, so " Rossi" and "ROSSI" sort under the same key. Shared by
    // the two archives that are ordered by debtor.
    const TagDef nomedeb = tag(indici::nomedeb, "UPPER(ALLTRIM(deb_nome))");
    QList<TableDef> t;
    // Each entry gives name, fields, index tags and starting records, in that order. DTOS turns a
    // date into yyyymmdd text, whose alphabetical order is also the order of the dates.
    t.append({tabelle::modulocambiale, bill, {tag(indici::scadenza, "DTOS(scadenza)")},
              {modulocambialeRecord()}});
    t.append({tabelle::stacambiale, bill, {tag(indici::nr_record, "nr_record")}, {}});
    t.append({tabelle::archbendeb, bill,
              {tag(indici::perdata, "scadenza"), tag(indici::benef, "UPPER(ALLTRIM(beneficiar))"), nomedeb}, {}});
    // The first 40 characters of the beneficiary, then 8 of the date: bills are grouped by
    // beneficiary and run by due date within each. The fixed cut keeps the date at the same place
    // in every key.
    t.append({tabelle::archcambiali, archived,
              {tag(indici::wizard_1, "LEFT(beneficiar,40)+DTOS(scadenza)"), nomedeb}, {}});
    t.append({tabelle::scadenze, scadenze(), {}, {}});
    t.append({tabelle::ammortamento, ammortamento(), {}, {}});
    t.append({tabelle::config, config(), {tag(indici::descriz, "descriz")}, configRecords()});
    t.append({tabelle::reportreset, reportreset(), {}, {}});
    // Starts with one blank row; pianoammortscr and scontoscr below do the same, while the tables
    // with empty braces at the end start with no rows.
    t.append({tabelle::ruecktext, ruecktext(), {}, {blankRecord(ruecktext())}});
    t.append({tabelle::distinta, distinta(), {tag(indici::datasca, "DTOS(cmbscadenz)")}, {}});
    // The archive printouts' work table takes the archived bill's fields, so
    // every field it shares by name with `archcambiali` receives the bill.
    t.append({tabelle::starchivio, archived, {tag(indici::scadenza, "DTOS(scadenza)")}, {}});
    t.append({tabelle::stascadenze, stascadenze(), {tag(indici::deb_nome, "deb_nome")}, {}});
    t.append({tabelle::clieana, clieana(),
              {tag(indici::nnome, "UPPER(ALLTRIM(nome))"), tag(indici::deb_cod, "ALLTRIM(deb_cod)")}, {}});
    t.append({tabelle::staclieana, staclieana(), {}, {}});
    t.append({tabelle::banche, banche(), {tag(indici::ba_cod, "ALLTRIM(ba_cod)")}, {}});
    t.append({tabelle::archbenef, archbenef(),
              {tag(indici::bcod, "ALLTRIM(ben_cod)"), tag(indici::bnome, "UPPER(ALLTRIM(ben_nome))")}, {}});
    t.append({tabelle::pianoammort, pianoammort(), {}, {}});
    t.append({tabelle::pianoammort01, pianoammort(), {}, {}});
    t.append({tabelle::pianoammortscr, righe60(), {}, {blankRecord(righe60())}});
    t.append({tabelle::scontoscr, righe60(), {}, {blankRecord(righe60())}});
    t.append({tabelle::sconto, sconto(), {}, {}});
    // Must follow the last append: it only visits the definitions already in the list.
    tipizza(t);
    return t;
}

// A typed row's member from the i-th value of a record (empty beyond its end).
void leggi(const Record &r, int i, QString &out) { out = i < r.size() ? r.at(i).toText() : QString(); }
// The type of the struct member picks the overload. A short record is not an error: a bill of 43
// values read as an archived bill leaves the status members at false, empty text or an invalid
// date.
void leggi(const Record &r, int i, Decimal &out) { out = i < r.size() ? r.at(i).toDecimal() : Decimal(0); }
void leggi(const Record &r, int i, int &out) { out = i < r.size() ? int(r.at(i).toInt()) : 0; }
void leggi(const Record &r, int i, QDate &out) { out = i < r.size() ? r.at(i).toDate() : QDate(); }
void leggi(const Record &r, int i, QDateTime &out) { out = i < r.size() ? r.at(i).toDateTime() : QDateTime(); }
// The bounds test comes first and cuts the expression short, so a missing value is never read and
// counts as false.
void leggi(const Record &r, int i, bool &out) { out = i < r.size() && r.at(i).toBool(); }

// The field types that hold each kind of a typed row's member.
bool tipoAdatto(Tipo tipo, char type)
{
    // Numbers and integers are kept apart: an 'I' field does not suit Numero, nor an 'N' field
    // Intero. A memo ('M') suits none of the kinds, so no typed row can claim one.
    switch (tipo) {
    case Tipo::Testo: return type == 'C' || type == 'V';
    case Tipo::Numero: return type == 'N' || type == 'F';
    case Tipo::Intero: return type == 'I';
    case Tipo::Data: return type == 'D';
    case Tipo::DataOra: return type == 'T';
    case Tipo::Logico: return type == 'L';
    }
    return false;
}

// The word for a kind as it appears in the messages of differenzeTracciato(); plain ASCII, since
// the caller reads it as Latin-1.
const char *nomeTipo(Tipo tipo)
{
    switch (tipo) {
    case Tipo::Testo: return "testo";
    case Tipo::Numero: return "numero";
    case Tipo::Intero: return "intero";
    case Tipo::Data: return "data";
    case Tipo::DataOra: return "data e ora";
    case Tipo::Logico: return "logico";
    }
    return "";
}

} // namespace

// --- typed rows

#define CAMBIALI_CAMPO(n, tipo) {campi::n, Tipo::tipo},
// Expands to one statement per listed field, so the i++ steps through the record in list order. It
// relies on the locals r, i and riga of the function it is expanded in.
#define CAMBIALI_LEGGI(n, tipo) leggi(r, i++, riga.n);
// Appends in the same list order that daRecord() reads, so a row written and read again puts each
// value back in its own member.
#define CAMBIALI_SCRIVI(n, tipo) r.append(Value(n));
// Writes the three member functions of a typed row from a single field list, so layout, reading
// and writing cannot drift apart. The layout is built at the first call and keeps its address,
// which tipizza() stores in the table definitions.
#define CAMBIALI_RIGA(Riga, ELENCO)                                  \
    const Tracciato &Riga::tracciato()                               \
    {                                                                \
        static const Tracciato t{ELENCO(CAMBIALI_CAMPO)};            \
        return t;                                                    \
    }                                                                \
    Riga Riga::daRecord(const Record &r)                             \
    {                                                                \
        Riga riga;                                                   \
        int i = 0;                                                   \
        ELENCO(CAMBIALI_LEGGI)                                       \
        return riga;                                                 \
    }                                                                \
    Record Riga::record() const                                      \
    {                                                                \
        Record r;                                                    \
        r.reserve(tracciato().size());                               \
        ELENCO(CAMBIALI_SCRIVI)                                      \
        return r;                                                    \
    }

// The bill's list followed by the status list, the same order in which build() joins the two
// schemas for the archive.
#define CAMBIALI_ARCHIVIATA(X) CAMBIALI_RIGA_CAMBIALE(X) CAMBIALI_STATO_CAMBIALE(X)
CAMBIALI_RIGA(RigaCambiale, CAMBIALI_RIGA_CAMBIALE)
CAMBIALI_RIGA(CambialeArchiviata, CAMBIALI_ARCHIVIATA)
CAMBIALI_RIGA(RigaScadenza, CAMBIALI_RIGA_SCADENZE)
CAMBIALI_RIGA(RigaPiano, CAMBIALI_RIGA_AMMORTAMENTO)
CAMBIALI_RIGA(RigaDistinta, CAMBIALI_RIGA_DISTINTA)
CAMBIALI_RIGA(RigaSconto, CAMBIALI_RIGA_SCONTO)
CAMBIALI_RIGA(RigaStampaPiano, CAMBIALI_RIGA_STAMPA_PIANO)
CAMBIALI_RIGA(RigaScadenzario, CAMBIALI_RIGA_SCADENZARIO)
#undef CAMBIALI_ARCHIVIATA
#undef CAMBIALI_RIGA
#undef CAMBIALI_SCRIVI
#undef CAMBIALI_LEGGI
#undef CAMBIALI_CAMPO

QString differenzeTracciato(const Tracciato &tracciato, const tbl::Schema &schema)
{
    // An empty result means the table fits. Only the fields the typed row needs are looked at:
    // extra fields at the end of the table are accepted, and widths are not compared.
    QStringList out;
    for (int i = 0; i < tracciato.size(); ++i) {
        const CampoTracciato &c = tracciato.at(i);
        // The table ends too early. The loop goes on, so the message names each missing field,
        // with its position counted from 1.
        if (i >= schema.size()) {
            out << QStringLiteral("manca il campo %1 (%2)").arg(c.nome).arg(i + 1);
            continue;
        }
        const tbl::FieldDef &f = schema.at(i);
        // The type is compared only when the name matches, so a field gives one message at most.
        // One field inserted in the middle shifts the rest and is reported for each position whose
        // name no longer agrees.
        if (f.name.compare(c.nome, Qt::CaseInsensitive) != 0)
            out << QStringLiteral("il campo %1 è %2 invece di %3").arg(i + 1).arg(f.name, c.nome);
        else if (!tipoAdatto(c.tipo, f.type))
            out << QStringLiteral("il campo %1 è di tipo %2 invece che %3")
                       .arg(c.nome, QString(QLatin1Char(f.type)), QString::fromLatin1(nomeTipo(c.tipo)));
    }
    return out.join(QStringLiteral("; "));
}

void verificaTracciato(const Tracciato &tracciato, const tbl::Cursor &cursor)
{
    // Throws instead of returning a result, so code after the call can rely on names and types.
    // The message carries the table's alias and all the differences found, joined by semicolons.
    const QString d = differenzeTracciato(tracciato, cursor.schema());
    if (!d.isEmpty())
        throw tbl::TableError(tbl::TableError::Kind::Damaged,
                              QStringLiteral("La tabella %1 non ha il tracciato atteso: %2").arg(cursor.alias(), d));
}

Record rigaVerificata(const Tracciato &tracciato, const tbl::Cursor &cursor)
{
    // The check has to come before the row is used: daRecord() goes by position, and two swapped
    // text fields would otherwise end up in each other's members without any error.
    verificaTracciato(tracciato, cursor);
    return cursor.snapshot();
}

// Ignores case. The pointer leads into this definition's own list and is valid as long as that is;
// null means the table has no such tag.
const TagDef *TableDef::tag(const QString &tagName) const
{
    for (const auto &t : tags)
        if (t.name.compare(tagName, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The 43 fields of the bill, in the order RigaCambiale reads them. A new field at the end still
// moves the seven status fields of an archived bill, since those are appended after it.
tbl::Schema tracciato_cambiale()
{
    return {C(campi::firma1nc, 50), C(campi::firma1cf, 20), C(campi::firma2nc, 50), C(campi::firma2cf, 20),
            C(campi::avallo1nc, 50), C(campi::avallo1cf, 20), C(campi::avallo2nc, 50), C(campi::avallo2cf, 20),
            C(campi::beneficiar, 50), D(campi::scadenza), C(campi::luogodata, 50), N(campi::imp_cifre, 10, 2),
            C(campi::imp_lett, kImpLettWidth), C(campi::dom_nome, 70), C(campi::dom_ind, 50),
            C(campi::dom_citta, 50), C(campi::dom_cap, 6), C(campi::dom_prov, 70), C(campi::deb_nome, 70),
            C(campi::deb_cf, 40), C(campi::deb_ind, 50), C(campi::deb_cap, 6), C(campi::deb_citta, 50),
            C(campi::deb_prov, 8), C(campi::pagare, 8), N(campi::nr_record, 10, 0), C(campi::abi, 8), C(campi::cab, 8),
            C(campi::pariva, 20), T(campi::codicecamb), C(campi::riserva01, 12), C(campi::riserva02, 12),
            C(campi::sta01, 3), C(campi::sta02, 3), C(campi::sta03, 3), C(campi::sta04, 3), C(campi::ris001, 30),
            C(campi::ris002, 30), C(campi::ris003, 30), C(campi::cod_domi, 20), C(campi::cod_debi, 20),
            C(campi::cod_bene, 20), D(campi::dataemis)};
}

const QList<TableDef> &tables()
{
    // Built at the first call and never changed afterwards, so the pointers findTable() returns
    // stay valid for the rest of the run.
    static const QList<TableDef> all = build();
    return all;
}

const TableDef *findTable(const QString &name)
{
    // Accepts a bare table name or a file name, in any case: "Config.DBF" loses its last 4
    // characters and finds config. A folder in front is not removed, so a path finds nothing and
    // gives null.
    QString base = name;
    if (base.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
        base.chop(4);
    for (const auto &t : tables())
        if (t.name.compare(base, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

Record blankRecord(const tbl::Schema &schema)
{
    Record r;
    r.reserve(schema.size());
    // One value for each field in schema order, of the kind the field holds, so the result can be
    // indexed with the schema's own positions. Dates start invalid, which stands for an empty
    // date.
    for (const auto &f : schema.fields()) {
        switch (f.type) {
        case 'N': case 'F': case 'Y': case 'B': r.append(Value(Decimal(0))); break;
        case 'I': r.append(Value(0)); break;
        case 'L': r.append(Value(false)); break;
        case 'D': r.append(Value(QDate())); break;
        case 'T': r.append(Value(QDateTime())); break;
        // Text and memo fields end up here, as does any type letter not listed above: all get an
        // empty text.
        default: r.append(Value(QString())); break;
        }
    }
    return r;
}

QStringList startupTagTables()
{
    // Names only; each of these six has at least one index tag in build(), which is where its keys
    // are defined.
    return {tabelle::archcambiali, tabelle::archbendeb, tabelle::modulocambiale,
            tabelle::config, tabelle::stascadenze, tabelle::clieana};
}

QStringList creatabelleTables()
{
    // None of these five has starting records in build(), so made from their definitions they are
    // empty.
    return {tabelle::stacambiale, tabelle::scadenze, tabelle::ammortamento,
            tabelle::stascadenze, tabelle::sconto};
}

QString campi::rt_rg(int riga)
{
    // Two digits, padded with a zero: 3 gives rt_rg03 and 24 gives rt_rg24.
    return QStringLiteral("rt_rg%1").arg(riga, 2, 10, QLatin1Char('0'));
}

QString campi::rigo(int riga)
{
    // Not padded, unlike rt_rg(): 3 gives rigo3 and 10 gives rigo10.
    return QStringLiteral("rigo%1").arg(riga);
}

QString campi::garante(const QString &base, int garante)
{
    // Simply adds the number, even after a digit: telcell1 for the second guarantor becomes
    // telcell12.
    return base + QString::number(garante);
}

// Turns each name of a list macro into its own text. The three functions below expand the lists
// this way, so a name added to a list appears in the result with no change here.
#define CAMBIALI_ELENCO(n) QStringLiteral(#n),
const QStringList &nomiTabelle()
{
    static const QStringList nomi{CAMBIALI_TABELLE(CAMBIALI_ELENCO)};
    return nomi;
}

const QStringList &nomiCampi()
{
    static const QStringList nomi{CAMBIALI_CAMPI(CAMBIALI_ELENCO)};
    return nomi;
}

const QStringList &nomiIndici()
{
    static const QStringList nomi{CAMBIALI_INDICI(CAMBIALI_ELENCO)};
    return nomi;
}
#undef CAMBIALI_ELENCO

} // namespace core
