#include "core/datamodel.h"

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

FieldDef C(const char *n, int len) { return FieldDef::text(QString::fromLatin1(n), len); }
FieldDef N(const char *n, int len, int dec) { return FieldDef::number(QString::fromLatin1(n), len, dec); }
FieldDef D(const char *n) { return FieldDef::date(QString::fromLatin1(n)); }
FieldDef L(const char *n) { return FieldDef::logical(QString::fromLatin1(n)); }
FieldDef M(const char *n) { return FieldDef::memo(QString::fromLatin1(n)); }
FieldDef I(const char *n) { return FieldDef::integer(QString::fromLatin1(n)); }
FieldDef T(const char *n) { return FieldDef::dateTime(QString::fromLatin1(n)); }

TagDef tag(const char *name, const char *key)
{
    return {QString::fromLatin1(name), QString::fromLatin1(key)};
}

Schema concat(Schema a, const Schema &b)
{
    for (const auto &f : b.fields())
        a.append(f);
    return a;
}

// The seven status fields of an archived bill (fields 44 to 50).
Schema statoCambiale()
{
    return {L("incasso"), L("protesto"), D("dataincpro"), C("bancainca", 50),
            D("datapresen"), L("inpresent"), L("presentato")};
}

Schema scadenze()
{
    return {N("nr_mod", 10, 0), D("data_scad"), N("importo", 10, 2), C("implett", 100)};
}

Schema ammortamento()
{
    return {I("nrata"), N("capitale", 12, 2), N("tasso", 8, 2), N("qinteres", 12, 2),
            N("qcapita", 12, 2), N("imprata", 12, 2), I("rateanno"), D("scadenza")};
}

// Settings: `descriz` must hold the window caption and a bank's name (70
// characters in the bill), `stato` small integers: widths chosen.
Schema config()
{
    return {C("descriz", 80), N("stato", 5, 0)};
}

// Snapshot of the bill layouts' positions. Widths chosen: layout units are
// 1/400 mm, so a position of a page with any calibration shift stays far
// below 10^8; three decimals keep any fractional position unchanged.
Schema reportreset()
{
    return {N("objtype", 3, 0), N("vpos", 12, 3), N("hpos", 12, 3), C("nmf", 10)};
}

Schema ruecktext()
{
    Schema s;
    for (int i = 1; i <= 24; ++i)
        s.append(FieldDef::text(QStringLiteral("rt_rg%1").arg(i, 2, 10, QLatin1Char('0')), 52));
    return s;
}

// The bordereau lines. Widths chosen: `cmbpiazza` holds "ABI: " + 8 + two
// blanks + "CAB: " + 8 = 28 characters; the debtor's name as in the bill
// (70); the bank as `config`'s `descriz` (80); the total wider than one amount.
Schema distinta()
{
    return {I("numprogr"), N("cmbimporto", 12, 2), C("cmbpiazza", 30), D("cmbscadenz"),
            C("cmbdebitor", 70), C("banca", 80), D("datapres"), C("domcap", 6),
            C("domcitta", 50), N("sommaval", 14, 2)};
}

// The due-date list: 47 fields.
Schema stascadenze()
{
    return {C("firma1nc", 50), C("firma1cf", 20), C("firma2nc", 50), C("firma2cf", 20),
            C("avallo1nc", 50), C("avallo1cf", 20), C("avallo2nc", 50), C("avallo2cf", 20),
            C("beneficiar", 50), D("scadenza"), C("luogodata", 50), N("imp_cifre", 10, 2),
            C("imp_lett", kImpLettWidth), C("dom_nome", 50), C("dom_ind", 50), C("dom_citta", 50),
            C("dom_cap", 6), C("dom_prov", 70), C("deb_nome", 70), C("deb_cf", 40),
            C("deb_ind", 50), C("deb_cap", 6), C("deb_citta", 50), C("deb_prov", 8),
            C("pagare", 8), N("nr_record", 10, 0), C("abi", 8), C("cab", 8),
            T("codicecamb"), N("riserva01", 12, 2), C("riserva02", 50), C("riserva03", 30),
            C("riserva04", 30), C("riserva05", 30), C("riserva06", 30), C("riserva07", 15),
            C("riserva08", 15), C("riserva09", 15), C("riserva10", 15), L("incasso"),
            L("protesto"), D("dataincpro"), C("bancainca", 50), C("bancafilia", 50),
            D("datapresen"), L("inpresent"), L("presentato")};
}

// The debtor registry. Widths chosen for the boxes that set no limit: the
// names as the bill's debtor name (70), streets and towns as the bill's (50).
Schema clieanaSenzaNote()
{
    Schema s{C("deb_cod", 20), C("nome", 70), C("vianum", 50), C("cap", 5), C("citta", 50),
             C("prov", 2), C("telpriv", 12), C("teluff", 12), C("telcell1", 12),
             C("codfisc0", 20), C("pariva", 20)};
    for (int g = 1; g <= 2; ++g) {
        auto f = [g](const char *base, int len) {
            return FieldDef::text(QString::fromLatin1(base) + QString::number(g), len);
        };
        s.append(f("nome", 70));
        s.append(f("vianum", 50));
        s.append(f("cap", 5));
        s.append(f("citta", 50));
        s.append(f("prov", 2));
        s.append(f("telpriv", 12));
        s.append(f("teluff", 12));
        s.append(f("telcell1", g == 1 ? 10 : 12));   // telcell11 takes 10, telcell12 12
        s.append(f("codfisc", 20));
        s.append(f("pariva", 20));
    }
    return s;
}

Schema clieana()
{
    Schema s = clieanaSenzaNote();
    s.append(M("varie"));
    return s;
}

// The debtor card: the debtor's particulars by name, then the card's own
// fields (chosen: riserva01 and riserva02 spare, riserva05 one notes line of 90).
Schema staclieana()
{
    return concat(clieanaSenzaNote(), Schema{C("riserva01", 50), C("riserva02", 50),
                                             C("riserva03", 20), C("riserva04", 20),
                                             C("riserva05", 90)});
}

// The bank registry. Widths chosen: the name as the bill's bank name (70),
// the street as the bill's (50), the town as the bill's `ris002` (30).
Schema banche()
{
    return {C("ba_cod", 20), C("ba_nome", 70), C("ba_filiale", 50), C("ba_via", 50),
            C("ba_citta", 30), C("ba_cap", 5), C("ba_prov", 2), C("ba_tel1", 20),
            C("ba_tel2", 20), C("ba_fax", 20), C("ba_cc", 15), C("ba_abi", 5),
            C("ba_cab", 5), C("ba_iban", 40)};
}

// The beneficiary registry. Widths chosen: the name as the bill's
// beneficiary (50), street and town 50, the notes the widest text field.
Schema archbenef()
{
    return {C("ben_cod", 20), C("ben_nome", 50), C("ben_via", 50), C("ben_cap", 5),
            C("ben_citta", 50), C("ben_prov", 2), C("ben_tel", 12), C("ben_tel1", 12),
            C("ben_cell", 12), C("ben_cf", 20), C("pariva", 15), C("ben_email", 34),
            C("varie", 254)};
}

// The plan print tables, 56 fields. `pariva` takes the bill's whole VAT
// number (20), so an Italian one of 11 digits is never cut.
Schema pianoammort()
{
    return {C("firma1nc", 50), C("firma1cf", 20), C("firma2nc", 50), C("firma2cf", 20),
            C("avallo1nc", 50), C("avallo1cf", 20), C("avallo2nc", 50), C("avallo2cf", 20),
            C("beneficiar", 50), D("scadenza"), C("luogodata", 50), N("imp_cifre", 10, 2),
            C("imp_lett", kImpLettWidth), C("dom_nome", 50), C("dom_ind", 50), C("dom_citta", 50),
            C("dom_cap", 6), C("dom_prov", 70), C("deb_nome", 70), C("deb_cf", 40),
            C("deb_ind", 50), C("deb_cap", 6), C("deb_citta", 50), C("deb_prov", 8),
            C("pagare", 8), N("nr_record", 10, 0), C("abi", 8), C("cab", 8),
            C("pariva", 20), D("codicecamb"), C("riserva01", 50), C("riserva02", 50),
            C("riserva03", 30), C("riserva04", 30), C("riserva05", 30), C("riserva06", 30),
            C("riserva07", 15), C("riserva08", 15), C("riserva09", 15), C("riserva10", 15),
            L("incasso"), L("protesto"), D("dataincpro"), C("bancainca", 50),
            C("bancafilia", 50), D("datapresen"), L("inpresent"), L("presentato"),
            I("nrata"), N("capitale", 12, 2), N("tasso", 8, 2), N("qinteres", 12, 2),
            N("qcapita", 12, 2), N("imprata", 12, 2), I("rateanno"), I("ratetot")};
}

Schema righe60()
{
    Schema s;
    for (int i = 1; i <= 10; ++i)
        s.append(FieldDef::text(QStringLiteral("rigo%1").arg(i), 60));
    return s;
}

Schema sconto()
{
    return {I("nrata"), N("importo", 12, 2), D("inisconto"), D("scadenza"), I("giorni"),
            I("giornival"), I("giornitot"), N("speseinc", 12, 2), N("spincealsp", 12, 2),
            N("interessi", 12, 2), N("intfinean", 12, 2), N("nettoric", 12, 2),
            N("debitores", 12, 2), N("speseanno", 12, 2), N("numeri", 14, 2),
            N("numfiann", 14, 2), N("intespese", 12, 2), N("intspfiann", 12, 2),
            N("tassomens", 12, 2), N("tassoanno", 12, 2), N("tassooneri", 12, 2),
            N("taeg", 12, 2)};
}

Record configRecord(const QString &descriz, int stato)
{
    return {Value(descriz), Value(Decimal(stato))};
}

// The settings as shipped: numbering of the bill code on, archiving on,
// code at the bottom, "Stampa Dimensione Cambiale" off, the euro sign as
// symbol but not printed, "Compila da Archivi" off.
QList<Record> configRecords()
{
    QList<Record> r;
    for (int i = 1; i <= config::kRecords; ++i)
        r.append(configRecord(QString(), 0));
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
    const Schema s = tracciato_cambiale();
    Record r = blankRecord(s);
    r[s.indexOf(QStringLiteral("nr_record"))] = Value(Decimal(1));
    return r;
}

QList<TableDef> build()
{
    const Schema bill = tracciato_cambiale();
    const Schema archived = concat(bill, statoCambiale());
    const TagDef nomedeb = tag("nomedeb", "UPPER(ALLTRIM(deb_nome))");
    QList<TableDef> t;
    t.append({QStringLiteral("modulocambiale"), bill, {tag("scadenza", "DTOS(scadenza)")},
              {modulocambialeRecord()}});
    t.append({QStringLiteral("stacambiale"), bill, {tag("nr_record", "nr_record")}, {}});
    t.append({QStringLiteral("archbendeb"), bill,
              {tag("perdata", "scadenza"), tag("benef", "UPPER(ALLTRIM(beneficiar))"), nomedeb}, {}});
    t.append({QStringLiteral("archcambiali"), archived,
              {tag("wizard_1", "LEFT(beneficiar,40)+DTOS(scadenza)"), nomedeb}, {}});
    t.append({QStringLiteral("scadenze"), scadenze(), {}, {}});
    t.append({QStringLiteral("ammortamento"), ammortamento(), {}, {}});
    t.append({QStringLiteral("config"), config(), {tag("descriz", "descriz")}, configRecords()});
    t.append({QStringLiteral("reportreset"), reportreset(), {}, {}});
    t.append({QStringLiteral("ruecktext"), ruecktext(), {}, {blankRecord(ruecktext())}});
    t.append({QStringLiteral("distinta"), distinta(), {tag("datasca", "DTOS(cmbscadenz)")}, {}});
    // The archive printouts' work table takes the archived bill's fields, so
    // every field it shares by name with `archcambiali` receives the bill.
    t.append({QStringLiteral("starchivio"), archived, {tag("scadenza", "DTOS(scadenza)")}, {}});
    t.append({QStringLiteral("stascadenze"), stascadenze(), {tag("deb_nome", "deb_nome")}, {}});
    t.append({QStringLiteral("clieana"), clieana(),
              {tag("nnome", "UPPER(ALLTRIM(nome))"), tag("deb_cod", "ALLTRIM(deb_cod)")}, {}});
    t.append({QStringLiteral("staclieana"), staclieana(), {}, {}});
    t.append({QStringLiteral("banche"), banche(), {tag("ba_cod", "ALLTRIM(ba_cod)")}, {}});
    t.append({QStringLiteral("archbenef"), archbenef(),
              {tag("bcod", "ALLTRIM(ben_cod)"), tag("bnome", "UPPER(ALLTRIM(ben_nome))")}, {}});
    t.append({QStringLiteral("pianoammort"), pianoammort(), {}, {}});
    t.append({QStringLiteral("pianoammort01"), pianoammort(), {}, {}});
    t.append({QStringLiteral("pianoammortscr"), righe60(), {}, {blankRecord(righe60())}});
    t.append({QStringLiteral("scontoscr"), righe60(), {}, {blankRecord(righe60())}});
    t.append({QStringLiteral("sconto"), sconto(), {}, {}});
    return t;
}

} // namespace

const TagDef *TableDef::tag(const QString &tagName) const
{
    for (const auto &t : tags)
        if (t.name.compare(tagName, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

tbl::Schema tracciato_cambiale()
{
    return {C("firma1nc", 50), C("firma1cf", 20), C("firma2nc", 50), C("firma2cf", 20),
            C("avallo1nc", 50), C("avallo1cf", 20), C("avallo2nc", 50), C("avallo2cf", 20),
            C("beneficiar", 50), D("scadenza"), C("luogodata", 50), N("imp_cifre", 10, 2),
            C("imp_lett", kImpLettWidth), C("dom_nome", 70), C("dom_ind", 50),
            C("dom_citta", 50), C("dom_cap", 6), C("dom_prov", 70), C("deb_nome", 70),
            C("deb_cf", 40), C("deb_ind", 50), C("deb_cap", 6), C("deb_citta", 50),
            C("deb_prov", 8), C("pagare", 8), N("nr_record", 10, 0), C("abi", 8), C("cab", 8),
            C("pariva", 20), T("codicecamb"), C("riserva01", 12), C("riserva02", 12),
            C("sta01", 3), C("sta02", 3), C("sta03", 3), C("sta04", 3), C("ris001", 30),
            C("ris002", 30), C("ris003", 30), C("cod_domi", 20), C("cod_debi", 20),
            C("cod_bene", 20), D("dataemis")};
}

const QList<TableDef> &tables()
{
    static const QList<TableDef> all = build();
    return all;
}

const TableDef *findTable(const QString &name)
{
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
    for (const auto &f : schema.fields()) {
        switch (f.type) {
        case 'N': case 'F': case 'Y': case 'B': r.append(Value(Decimal(0))); break;
        case 'I': r.append(Value(0)); break;
        case 'L': r.append(Value(false)); break;
        case 'D': r.append(Value(QDate())); break;
        case 'T': r.append(Value(QDateTime())); break;
        default: r.append(Value(QString())); break;
        }
    }
    return r;
}

QStringList startupTagTables()
{
    return {QStringLiteral("archcambiali"), QStringLiteral("archbendeb"), QStringLiteral("modulocambiale"),
            QStringLiteral("config"), QStringLiteral("stascadenze"), QStringLiteral("clieana")};
}

QStringList creatabelleTables()
{
    return {QStringLiteral("stacambiale"), QStringLiteral("scadenze"), QStringLiteral("ammortamento"),
            QStringLiteral("stascadenze"), QStringLiteral("sconto")};
}

} // namespace core
