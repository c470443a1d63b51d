// The printout of layout pianoammort02 over the plan print table as each of
// its writers leaves it, read back from a PDF file: the fixed-plan
// calculator's rows carry its charges over the guarantors' fields and print
// them; the rows of the bill window and of the older window carry the bill's
// guarantors there, which never print as charges.
#include "tests/support/calcolatori_test_support.h"
#include "core/pianotabelle.h"
#include "core/scadenze.h"
#include "core/serie.h"
#include "platform/forms/binding.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "tests/support/report_test_support.h"
#include "platform/table/session.h"
#include "tests/support/esclusiva_test_support.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using calculators::testing::cents;
using text::Decimal;

class StampaPianoammort02 : public calculators::testing::CartellaTest {};

struct Scrittore {
    const char *nome;
    piani::OpzioniStampaPiano opzioni;
    bool spese;   // the writer puts its charges over the guarantors' fields
};

piani::OpzioniStampaPiano opzioni(bool calcolatore, bool cancelletti, int posizione)
{
    piani::OpzioniStampaPiano o;
    o.calcolatore = calcolatore;
    o.cancelletti = cancelletti;
    o.posizioneCodice = posizione;
    return o;
}

TEST_F(StampaPianoammort02, ChargesPrintOnlyForTheCalculatorsRows)
{
    const QList<Scrittore> scrittori{
        {"il calcolatore del piano fisso", opzioni(true, false, 1), true},
        {"la finestra della cambiale", opzioni(false, false, 1), false},
        {"la finestra vecchia", opzioni(false, true, 2), false},
    };
    // The charges: figures that nothing else of the printout shows.
    const std::array<text::Rational, 4> spese{cents(13211), cents(12247), cents(4839), text::Rational(cents(5083))};
    const QStringList testiSpese{"132,11", "122,47", "48,39", "50,83"};
    const QStringList etichette{"incasso", "presentazione", "avviso", "scadenza"};
    const QStringList garanti{"Verdi", "Luigi", "VRDLGU60A01L219X", "Neri", "Anna", "NRENNA65B41L219Y"};

    for (const Scrittore &w : scrittori) {
        SCOPED_TRACE(w.nome);
        tbl::Session &s = forms::session();
        tbl::Cursor &bill = s.use(QStringLiteral("modulocambiale"), QStringLiteral("modulocambiale"), tbl::OpenMode::Exclusive);
        bill.setBuffering(tbl::Buffering::Table);
        bill.go(1);
        bill.set(QStringLiteral("beneficiar"), QStringLiteral("Mobili Bianchi Srl"));
        bill.set(QStringLiteral("deb_nome"), QStringLiteral("Rossi Mario"));
        bill.set(QStringLiteral("avallo1nc"), QStringLiteral("Verdi Luigi"));
        bill.set(QStringLiteral("avallo1cf"), QStringLiteral("VRDLGU60A01L219X"));
        bill.set(QStringLiteral("avallo2nc"), QStringLiteral("Neri Anna"));
        bill.set(QStringLiteral("avallo2cf"), QStringLiteral("NRENNA65B41L219Y"));
        bill.commit();

        // A plan of 12 monthly instalments of 10.000 at 6 %, its series and its shares.
        const piani::Piano piano = piani::calcolaPiano({"10000", "6", "12", 1});
        ASSERT_TRUE(piano.ok);
        const core::SerieScadenze date = core::genera_scadenze(QDate(2024, 1, 31), Decimal(12), 1, 1);
        ASSERT_TRUE(date.ok());
        tbl::Cursor &serie = testing_support::apriEsclusiva(s, QStringLiteral("scadenze"));
        serie.setBuffering(tbl::Buffering::Table);
        core::scrivi_serie(serie, date, piano.rata, QString());
        tbl::Cursor &plan = testing_support::apriEsclusiva(s, QStringLiteral("ammortamento"));
        plan.setBuffering(tbl::Buffering::Table);
        piani::scriviPiano(plan, piano);
        piani::scriviScadenze(plan, date.scadenze);
        piani::calcola_quote(plan);

        tbl::Cursor &print = testing_support::apriEsclusiva(s, QStringLiteral("stacambiale"));
        piani::preparaRighePiano(bill, serie, print, w.opzioni, QDateTime(QDate(2024, 1, 2), QTime(9, 30)));
        piani::Riepilogo r;
        r.capitale = Decimal(10000);
        r.tasso = Decimal(6);
        r.rate = Decimal(12);
        r.totale = piano.totale;
        r.bollo = Decimal(2);
        if (w.spese)
            r.spese = spese;
        tbl::Cursor &pa = testing_support::apriEsclusiva(s, QStringLiteral("pianoammort"));
        piani::riempiPianoammort(pa, print, plan, r);

        // The heading lines, as the print dialog holds them open.
        s.use(QStringLiteral("pianoammortscr"), QStringLiteral("pianoammortscr"), tbl::OpenMode::Shared);
        const QString pdf = QDir(m_folder).filePath(QStringLiteral("%1.pdf").arg(int(w.opzioni.posizioneCodice) * 10 + w.spese));
        report::print(report::layoutFileName(m_folder, QStringLiteral("pianoammort02")), pa, report::toPdf(pdf));
        const report::testing::PdfText t = report::testing::readPdfText(pdf);
        ASSERT_TRUE(t.ok) << t.error.toStdString();
        ASSERT_FALSE(t.find(QStringLiteral("Riepilogo")).isEmpty());
        for (const QString &g : garanti)
            EXPECT_TRUE(t.find(g).isEmpty()) << g.toStdString();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(t.find(etichette[i]).isEmpty(), !w.spese) << etichette[i].toStdString();
            EXPECT_EQ(t.find(testiSpese[i]).isEmpty(), !w.spese) << testiSpese[i].toStdString();
        }
        s.closeAll();
    }
}

} // namespace
