/*
 * Builds the table layout and deterministic sample rows for it. The schema function fixes the
 * order, types and widths of the columns, and the bill function returns one record whose values
 * follow that order by position, not by name. Every varying value is derived from the index alone,
 * so the same index gives the same bill on each run and nothing is shared between calls.
 */
#pragma once
// The archive-of-bills table the table benchmarks read: the 50 fields of
// archcambiali and a bill as the program archives it.
#include "platform/table/dbf.h"

namespace benchdata {

using namespace tbl;
using text::Decimal;
using text::Value;

inline Schema archcambiali()
{
    auto c = FieldDef::text;
    // The order here is a contract with bill(): a field added, removed or moved needs the same
    // change at the same place in its list, or later values land under the wrong columns.
    return Schema{c("firma1nc", 50), c("firma1cf", 20), c("firma2nc", 50), c("firma2cf", 20), c("avallo1nc", 50),
                  c("avallo1cf", 20), c("avallo2nc", 50), c("avallo2cf", 20), c("beneficiar", 50),
                  FieldDef::date("scadenza"), c("luogodata", 50), FieldDef::number("imp_cifre", 10, 2),
                  c("imp_lett", 70), c("dom_nome", 70), c("dom_ind", 50), c("dom_citta", 50), c("dom_cap", 6),
                  c("dom_prov", 70), c("deb_nome", 70), c("deb_cf", 40), c("deb_ind", 50), c("deb_cap", 6),
                  c("deb_citta", 50), c("deb_prov", 8), c("pagare", 8), FieldDef::number("nr_record", 10, 0),
                  c("abi", 8), c("cab", 8), c("pariva", 20), FieldDef::dateTime("codicecamb"), c("riserva01", 12),
                  c("riserva02", 12), c("sta01", 3), c("sta02", 3), c("sta03", 3), c("sta04", 3), c("ris001", 30),
                  c("ris002", 30), c("ris003", 30), c("cod_domi", 20), c("cod_debi", 20), c("cod_bene", 20),
                  FieldDef::date("dataemis"), FieldDef::logical("incasso"), FieldDef::logical("protesto"),
                  FieldDef::date("dataincpro"), c("bancainca", 50), FieldDef::date("datapresen"),
                  FieldDef::logical("inpresent"), FieldDef::logical("presentato")};
}

// A bill as the program archives it: most fields filled, the spare ones empty.
inline Record bill(int i)
{
    // Counting from 31 January each time keeps month ends: addMonths falls back to the last day of
    // a shorter month, so i = 1 gives 29/02/2024 and i = 2 gives 31/03/2024. After 36 bills the
    // dates repeat.
    const QDate due = QDate(2024, 1, 31).addMonths(i % 36);
    // For i = 15 the amount is 1250.15, nr_record is 16 and codicecamb is 10:21:30, since i / 12
    // moves it one minute every 12 bills. 15 divides by 3 and by 5, so dataincpro equals the due
    // date, 30/04/2025, and datapresen is 10/04/2025; otherwise those dates stay null.
    return Record{
        QStringLiteral("Mario Rossi %1").arg(i % 500), QStringLiteral("RSSMRA70A01H501U"), QStringLiteral("Anna Bianchi"),
        QStringLiteral("BNCNNA72B41F205X"), QStringLiteral("Giuseppe Verdi"), QStringLiteral("VRDGPP60C01L219K"), QString(),
        QString(), QStringLiteral("Ditta Beneficiaria S.r.l."), due, QStringLiteral("Roma, 15/03/2024"),
        Decimal::fromUnits(125000 + i % 1000, 2), QStringLiteral("MILLEDUECENTOCINQUANTA/00-----------"),
        QStringLiteral("Banca Popolare di Città"), QStringLiteral("COD%1 %2/36").arg(i % 97).arg(i % 36 + 1),
        QStringLiteral("Via Garibaldi 12"), QStringLiteral("00100"), QStringLiteral("RM"),
        QStringLiteral("Cliente Debitore %1 S.p.A.").arg(i % 2000), QStringLiteral("CLNDBT80A01H501Z"),
        QStringLiteral("Corso Italia 45"), QStringLiteral("20100"), QStringLiteral("Milano"), QStringLiteral("MI"),
        QStringLiteral("herò"), Decimal(i % 36 + 1), QStringLiteral("05034"), QStringLiteral("01600"),
        QStringLiteral("01234567890"), QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)).addSecs(60 * (i / 12)), QStringLiteral("B"), QString(),
        QString(), QString(), QString(), QString(), QStringLiteral("1.250,00"), QStringLiteral("Roma"), QString(),
        QStringLiteral("BANCA01"), QStringLiteral("DEB%1").arg(i % 2000), QStringLiteral("BEN01"), QDate(2024, 3, 15),
        i % 3 == 0, i % 17 == 0, i % 3 == 0 ? due : QDate(), i % 5 == 0 ? QStringLiteral("Banca Incasso") : QString(),
        i % 5 == 0 ? due.addDays(-20) : QDate(), false, i % 5 == 0};
}

} // namespace benchdata
