#pragma once
// The shared globals of the program: one typed struct, its members named as
// the globals are named everywhere (`lavoro`, `clcrt`, `xmil`, `crc0`, ...).
// Windows hand values to each other only through these and the shared
// tables. Report layouts and index keys reach them by name (lookup).
#include "platform/text/decimal.h"
#include "platform/text/value.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

namespace core {

struct Globals {
    // --- start-up
    int tipoprg = 1;          // 1: the program runs its own event loop; 0: development start
    QString lavoro;           // the program folder, with a trailing separator
    int clcrt = 0;            // 1 once a series has been computed (the bill window sets 0 when it loads)
    // Stamp-duty rate per thousand. The bill window sets it from its "x mille"
    // field (12 when it opens); 12 until then.
    text::Decimal xmil = text::Decimal(12);
    int abilitafrm = 1;       // re-enable flag of the bill window

    // --- registry hand-over: ready flags
    int daticlieana = 0;
    int datidomicilio = 0;
    int datibenef = 0;
    // debtor
    QString deb1cod, debnome, debcf, debind, debcitta, debcap, debprov, par_iva;
    // the debtor's guarantors and their use flags
    QString av1, avcf1, av2, avcf2;
    bool compav1 = false, compav2 = false, compfi1 = false, compfi2 = false;
    // domicile bank
    QString dom1cod, dom1banca, dom1abi, dom1cab, dom1citta, dom1cap, dom1prov, dom1paese;
    // beneficiary
    QString ben1cod, bennome;

    // --- plan hand-back from the calculators
    int crc0 = 0;                 // number of instalments (above 0: a plan came back)
    text::Decimal crc1 = text::Decimal(0);   // amount of one instalment
    QDate crc2;                   // first due date (empty while zeroed)
    int crc3 = 0;                 // 0 nothing, 5 fixed plan, 23 variable plan
    int crc4 = 0;                 // carries no value

    // --- debtor card: the lines of a debtor's notes
    static constexpr int kDLav = 500;
    std::array<QString, kDLav> d_lav{};

    // --- the bill window's own (declared when it loads)
    QString symbolcif;        // currency symbol, at most 2 characters
    int menuselect = 0;       // "Compila da Archivi": 1 on

    // --- archive windows (declared when they load)
    QString dstbenef, dstdebit;   // key of the series made current at the focus
    QDateTime dstcodcamb;
    QString benef, debit;         // key of the series last selected
    QDateTime codcamb;
    QString codfisc;              // the debtor's tax code of the debtor printouts
    int forminuso = 0, formuso = 0;
    int recsta = 0;               // rows of `starchivio` at the last printout

    // All five hand-back values to 0 (before a calculator opens).
    void azzeraCrc();

    // The global named `name` (any case) as a value; "d_lav(k)" or "d_lav[k]"
    // is slot k, 1 to 500. nullopt for a name that is no global.
    std::optional<text::Value> lookup(const QString &name) const;

    // The program folder, where the tables and layouts are: `lavoro`, else
    // the current folder (before the start-up has set `lavoro`).
    QString cartellaProgramma() const;
};

// The one set of globals of the program.
Globals &globals();
// Back to the defaults (a new run of the start-up).
void azzeraGlobali();

} // namespace core
