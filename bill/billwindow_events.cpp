// The bill window's work: load, getting the focus, the entry fields, the
// stored options, "Calcola Rate", the series grid, the reset and the exit.
#include "bill/billwindow.h"

#include "core/avvio.h"
#include "core/cambialescritta.h"
#include "core/consegne.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "core/importo_lettere.h"
#include "core/legameconfig.h"
#include "core/scadenze.h"
#include "core/serie.h"
#include "core/uscita.h"
#include "platform/forms/application.h"
#include "platform/forms/messagebox.h"
#include "platform/table/session.h"
#include "platform/text/picture.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace bill {

using text::Decimal;
using text::Value;

namespace {

const QString kCambiale = core::tabelle::modulocambiale;
const QString kSerie = core::tabelle::scadenze;
const QString kStampa = core::tabelle::stacambiale;
const QString kConfig = core::tabelle::config;

// The largest amount a bill holds: `imp_cifre` and `importo` are N(10,2).
const Decimal kImportoMassimo = Decimal::fromUnits(999999999, 2);

QString importoTroppoGrande()
{
    return QStringLiteral("L'importo di una cambiale non può superare %1")
        .arg(text::formatPicture(kImportoMassimo, QStringLiteral("9,999,999.99")).trimmed());
}

// The amount column of the series grid refuses a negative amount: the
// amount in words of a negative amount means nothing on a bill. The notice
// comes once the editor has closed.
bool importoSerieAccettato(QWidget *window, QWidget *editor)
{
    auto *box = qobject_cast<forms::TextBox *>(editor);
    if (!box || !box->value().toDecimal().isNegative())
        return true;
    QPointer<QWidget> w = window;
    QTimer::singleShot(0, w, [w] {
        if (w)
            forms::MessageBox::notice(w, QStringLiteral("L'importo di una cambiale non può essere negativo"));
    });
    return false;
}

// A `config` record addressed by number; `descriz` written with every state
// when given.
core::LegameConfig voceConfig(int recno, const QString &descriz = QString())
{
    core::LegameConfig b;
    b.recno = recno;
    if (!descriz.isEmpty()) {
        b.descrizAcceso = descriz;
        b.descrizSpento = descriz;
    }
    return b;
}

// The bill record's current row as a typed row, changed by `cambia` and
// written back into the buffer (the file has it with the record's next
// commit).
void cambiaCambiale(tbl::Cursor &bill, const std::function<void(core::RigaCambiale &)> &cambia)
{
    core::verificaTracciato<core::RigaCambiale>(bill);
    core::RigaCambiale r = core::RigaCambiale::daRecord(bill.snapshot());
    cambia(r);
    bill.copyByPosition(r.record());
}

} // namespace

void BillWindow::collegaGestori()
{
    auto commit = [this] { registraCambiale(); };

    // Fields that commit the bill record when they are left (`registra` of
    // their rows); the others (txtAbi, txtCab, txtPariva, the codes, the
    // fields of C3) are written with the record's next commit.
    for (std::span<const core::modulo::Campo> righe : {std::span<const core::modulo::Campo>(core::modulo::kCampiC1), campiPropriC1()})
        for (const core::modulo::Campo &r : righe)
            if (r.registra)
                forms::onLostFocus(c1->findChild<QWidget *>(QLatin1String(r.controllo)), commit);

    impCifre1->onLostFocus([this] { impCifre(); });
    impCifre1->installEventFilter(this);
    pulsanteImpCifre->onClick([this] { impCifre(); });

    text3->onLostFocus([this] { core::globals().xmil = text3->value().toDecimal(); });
    text3->onClick([this] {
        text3->setSelection(0, 12);
        text3->setCursorPosition(1);
    });

    // Print options kept in `config`.
    checkNumerazione->onClick([this] {
        voceConfig(core::config::kStampaCodice, QStringLiteral("Stampa codice")).scriviStato(checkNumerazione->isChecked() ? 1 : 0);
    });
    check3->onClick([this] {
        voceConfig(core::config::kArchivia, QStringLiteral("Archivia Cambiali")).scriviStato(check3->isChecked() ? 1 : 0);
    });
    check5->onClick([this] { voceConfig(core::config::kSimbolo).scriviStato(check5->isChecked() ? 1 : 0); });
    optiongroup4->onClick([this] {
        voceConfig(core::config::kCodicePosizione, QStringLiteral("Cod. Basso/Alto")).scriviStato(optiongroup4->value());
    });
    text5->onLostFocus([this] {
        auto &g = core::globals();
        g.symbolcif = text5->text().trimmed();
        scriviDescrizConfig(core::config::kSimbolo, g.symbolcif);
    });

    check2->onClick([this] { modificaManuale(check2->isChecked()); });
    // One recompute per edit ended of the amounts (core::FineModificaSerie);
    // one ended by Enter leaves the cell current and recomputes all the same.
    forms::watchColumnEdits(
        grid1, 2,
        {.accept = [this](QWidget *editor) { return importoSerieAccettato(this, editor); },
         .valueHanded = [this] { fineModifica.valoreScritto(); },
         .lostFocus = [this] { if (fineModifica.allaPerditaFuoco(serieInSospeso())) ricalcolaSerie(); },
         .committed = [this] { if (fineModifica.allaConferma()) ricalcolaSerie(); }});

    command7->onClick([this] { calcolaRate(); });
    command2->onClick([this] { azzeraCampi(); });
    command9->onClick([this] { esci(); });
    command11->onClick([this] {
        mostraNascondiPannello(c2, command11, QStringLiteral("Visualizza Opzioni di Stampa"),
                    QStringLiteral("Nascondi Opzioni di Stampa"));
    });
    command12->onClick([this] {
        mostraNascondiPannello(c3, command12, QStringLiteral("Visualizza Opzioni Av./Firma"),
                    QStringLiteral("Nascondi Opzioni Av./Firma"));
    });

    // Work done elsewhere: the signals.
    command1->onClick([this] { if (campoFinito()) emit stampaRichiesta(); });
    command13->onClick([this] { if (campoFinito()) emit stampaFaxsimileRichiesta(); });
    command6->onClick([this] { if (campoFinito()) emit stampaRetroRichiesta(); });
    command5->onClick([this] { if (campoFinito()) emit archivioCambialiRichiesto(); });
    command3->onClick([this] { if (campoFinito()) ricerche(); });
    command16->onClick([this] { if (campoFinito()) emit gestionePianiRichiesta(); });
    cmdInteressi->onClick([this] { if (campoFinito()) emit calcolaPianoRichiesto(); });
    command4->onClick([this] { if (campoFinito()) emit stampaPianoRichiesta(); });
    pulsantePianoAmmortamento->onClick([this] { if (campoFinito()) emit pianoAmmortamentoRichiesto(); });
    collegaBarraMenu();
    beneficiar1->onRightClick([this] { if (campoFinito()) emit registroBeneficiariRichiesto(); });
    debNome1->onRightClick([this] { if (campoFinito()) emit registroDebitoriRichiesto(); });
    domNome1->onRightClick([this] { if (campoFinito()) emit registroBancheRichiesto(); });
}

// ------------------------------------------------------------------ load

void BillWindow::onLoad()
{
    auto &s = forms::session();
    auto &g = core::globals();

    // Program-wide settings (dates dd/mm/yyyy, decimal comma and thousands
    // point are how the text layer always works).
    s.settings().deletedHidden = true;

    g.menuselect = 0;
    s.closeAll();
    g.clcrt = 0;

    s.open(kConfig, kConfig, tbl::OpenMode::Shared);
    s.open(kSerie, kSerie, tbl::OpenMode::Exclusive);
    s.open(kStampa, kStampa, tbl::OpenMode::Exclusive);
    s.open(kCambiale, kCambiale, tbl::OpenMode::Exclusive);

    {
        tbl::Transaction tx(s);
        s.cursor(kSerie).zap();
        s.cursor(kStampa).zap();
        tx.commit();
    }

    for (const QString &alias : {kSerie, kCambiale, kStampa, kConfig})
        s.cursor(alias).setBuffering(tbl::Buffering::Table);

    tbl::Cursor &bill = s.cursor(kCambiale);
    if (bill.recordCount() >= 1)
        bill.go(1);

    tbl::Cursor &config = s.cursor(kConfig);
    auto descriz = [&](int recno) {
        if (recno > config.recordCount())
            return QString();
        return config.valueAt(recno, config.fieldIndex(core::campi::descriz)).toText().trimmed();
    };
    g.symbolcif = descriz(core::config::kSimbolo);
    setWindowTitle(descriz(core::config::kTitolo));

    // The values that live only in the window start afresh.
    text2->setValue(QString());
    text4->setValue(QDate());
    text1->setValue(QString());
    txtBollo->setValue(QString());
    text3->setValue(Decimal(12));
    scadenzaOption->setValue(1);
    scadenzaTipo->setValue(1);
    optiongroup3->setValue(1);
    check2->setChecked(false);
    modificaManuale(false);

    refresh();
    grid1->refresh();
    // The window opens on the beneficiary (entering the amount would set it to 0).
    beneficiar1->setFocus(Qt::OtherFocusReason);

    // Timer1 runs from the load; its first tick finds abilitafrm at 1 and stops it.
    timer1->start();

    emit caricata();
}

// --------------------------------------------------------- getting the focus

void BillWindow::onGotFocus()
{
    sequenzaFocus();
    forms::Window::onGotFocus();
}

void BillWindow::sequenzaFocus()
{
    auto &s = forms::session();
    auto &g = core::globals();

    if (!s.isOpen(kConfig)) {
        s.open(kConfig, kConfig, tbl::OpenMode::Shared);
        s.cursor(kConfig).setBuffering(tbl::Buffering::Table);
    }
    g.xmil = text3->value().toDecimal();
    text5->setValue(g.symbolcif);

    if (g.crc3 == 23)
        prendiPianoVariabile();

    grid1->refresh();
    refresh();

    applicaOpzioniSalvate();
    applicaModoArchivi(g.menuselect == 1);

    if (g.daticlieana == 1)
        consegnaDebitore();
    if (g.datidomicilio == 1)
        consegnaDomicilio();
    if (g.datibenef == 1)
        consegnaBeneficiario();

    emit focusRipreso();
}

void BillWindow::applicaOpzioniSalvate()
{
    auto &g = core::globals();
    auto stato = [](int recno) { return voceConfig(recno).leggiStato(); };
    // A stato of 0 leaves a box as it is: the boxes write their records when
    // clicked, so the two agree.
    if (stato(core::config::kStampaCodice) == 1)
        checkNumerazione->setChecked(true);
    if (stato(core::config::kArchivia) == 1)
        check3->setChecked(true);
    const int posizione = stato(core::config::kCodicePosizione);
    if (posizione == 1 || posizione == 2)
        optiongroup4->setValue(posizione);
    if (stato(core::config::kSimbolo) == 1)
        check5->setChecked(true);
    if (stato(core::config::kCompilaArchivi) == 1) {
        g.menuselect = 1;
        compilaDaArchivi->setChecked(true);
    }
}

void BillWindow::applicaModoArchivi(bool on)
{
    for (QWidget *w : campiDaArchivi())
        forms::setReadOnly(w, on);
    if (on)
        return;
    auto &g = core::globals();
    g.dom1cod.clear();
    g.deb1cod.clear();
    g.ben1cod.clear();
    tbl::Cursor &bill = cursoreCambiale();
    if (!bill.eof())
        cambiaCambiale(bill, [](core::RigaCambiale &r) {
            r.cod_domi.clear();
            r.cod_debi.clear();
            r.cod_bene.clear();
        });
    registraCambiale();
    refresh();
}

void BillWindow::consegnaDebitore()
{
    core::consegna_debitore(cursoreCambiale(), core::globals());
    refresh();
}

void BillWindow::consegnaDomicilio()
{
    core::consegna_domicilio(cursoreCambiale(), core::globals());
    refresh();
}

void BillWindow::consegnaBeneficiario()
{
    core::consegna_beneficiario(cursoreCambiale(), core::globals());
    refresh();
}

void BillWindow::prendiPianoVariabile()
{
    auto &g = core::globals();
    g.crc3 = 0;
    tbl::Cursor &series = cursoreSerie();
    const core::RiepilogoSerie serie = core::riepilogo_serie(series);
    if (serie.vuota())
        return;
    impCifre1->setValue(serie.primoImporto);
    scadenza1->setValue(serie.scadenze.front());
    text4->setValue(serie.scadenze.back());
    text2->setValue(QString::number(serie.ultimoNumero.wholePart()));
    mostraTolate(serie.totale);
    series.goTop();
}

// ------------------------------------------------------------ entry fields

void BillWindow::registraCambiale()
{
    if (tbl::Cursor *bill = forms::session().find(kCambiale))
        bill->commit();
}

void BillWindow::impCifre()
{
    // The amount and its words reach the record together.
    try {
        core::registraCambialeScritta(forms::session(), [this] {
            registraCambiale();
            impLett1->setText(core::importo_lettere(impCifre1->value().toDecimal()));
            registraCambiale();
        });
    } catch (...) {
        refresh();
        throw;
    }
}

bool BillWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == impCifre1 && event->type() == QEvent::KeyPress)
        if (rifiutaTastoImporto(static_cast<QKeyEvent *>(event)))
            return true;
    return forms::Window::eventFilter(watched, event);
}

// A digit that would make the amount larger than a bill holds is refused
// with a notice (the field's own limit refuses it without a word).
bool BillWindow::rifiutaTastoImporto(QKeyEvent *event)
{
    const QString typed = event->text();
    if (typed.size() != 1 || !typed.at(0).isDigit() || impCifre1->isReadOnly())
        return false;
    QString candidate = impCifre1->text();
    int pos = impCifre1->cursorPosition();
    if (impCifre1->hasSelectedText()) {
        pos = impCifre1->selectionStart();
        candidate.remove(pos, impCifre1->selectedText().size());
    }
    candidate.insert(pos, typed);
    if (text::readNumber(candidate) <= kImportoMassimo)
        return false;
    forms::guard([this] { forms::MessageBox::notice(this, importoTroppoGrande()); }, this);
    return true;
}

void BillWindow::scriviDescrizConfig(int recno, const QString &descriz)
{
    tbl::Cursor &config = forms::session().cursor(kConfig);
    if (recno > config.recordCount())
        throw tbl::TableError(tbl::TableError::Kind::NotFound,
                              QStringLiteral("Record %1 di config inesistente").arg(recno));
    config.setAt(recno, config.fieldIndex(core::campi::descriz), descriz);
    config.commit();
}

void BillWindow::mostraNascondiPannello(forms::Container *panel, forms::Button *button, const QString &show,
                             const QString &hide)
{
    panel->toggleWith(button, show, hide);
}

// ---------------------------------------------------------------- series

void BillWindow::mostraTolate(const Decimal &total)
{
    text1->setValue(text::formatPicture(total, QStringLiteral("9,999,999,999.99")).trimmed());
}

void BillWindow::mostraBollo(const Decimal &bollo)
{
    txtBollo->setValue(text::formatPicture(bollo, QStringLiteral("9,999,999.99")).trimmed());
}

void BillWindow::modificaManuale(bool on)
{
    grid1->setEditing(on, {1, 2});
}

void BillWindow::calcolaRate()
{
    auto &s = forms::session();
    auto &g = core::globals();
    registraCambiale();

    const Decimal importo = impCifre1->value().toDecimal();
    const QString parole = impLett1->text();
    const core::SerieScadenze serie = core::genera_scadenze(
        scadenza1->value().toDate(), text2->text(), scadenzaOption->value(), scadenzaTipo->value());
    if (!serie.ok()) {
        // Nothing is touched: the series, the results and clcrt stay.
        forms::MessageBox::notice(this, serie.messaggio());
        return;
    }

    try {
        // The series wholly replaced, or left as it was.
        tbl::Transaction tx(s);
        core::scrivi_serie(s.cursor(kSerie), serie, importo, parole);
        tx.commit();
    } catch (...) {
        grid1->refresh();
        throw;
    }
    g.clcrt = 1;
    if (serie.regolaCambiata || scadenzaTipo->value() != serie.regola)
        scadenzaTipo->setValue(serie.regola);
    if (serie.rateImpostateAUno)
        text2->setValue(QStringLiteral("1"));
    mostraTolate(Decimal(serie.rate) * importo);
    if (const auto bollo = core::calcola_bollo(importo, g.xmil))
        mostraBollo(*bollo);
    text4->setValue(serie.scadenze.back());
    grid1->refresh();
}

// Another window is about to open (or the print panel): the field being
// edited is finished first, as every way out finishes it, so that what the
// other window reads or writes is the bill as the user sees it. A field
// that refuses to be left keeps the focus, and nothing opens.
bool BillWindow::campoFinito()
{
    return fieldFinished();
}

bool BillWindow::serieInSospeso() const
{
    return forms::session().isOpen(kSerie) && cursoreSerie().hasPending();
}

void BillWindow::ricalcolaSerie()
{
    // The series may be gone already (the exit closed every table).
    tbl::Session &s = forms::session();
    if (!s.isOpen(kSerie))
        return;
    Decimal totale(0);
    try {
        // The edited rows and every row's words as one change.
        tbl::Transaction tx(s);
        totale = core::ricalcola_serie(cursoreSerie());
        tx.commit();
    } catch (...) {
        grid1->refresh();
        throw;
    }
    mostraTolate(totale);
    grid1->viewport()->update();
}

// ---------------------------------------------------------------- reset

void BillWindow::azzeraCampi()
{
    const bool yes = forms::MessageBox::ask(
        this, QStringLiteral("Reset Campi"),
        QStringLiteral("Questa opzione svuoterà tutti i campi della cambiale\n\r"
                       "comprese le opzioni di stampa e Avalli/Firme impostati.\n\r"
                       "Confermi la scelta?"));
    if (!yes)
        return;
    for (forms::CheckBox *box : nonStampare)
        box->setChecked(false);
    // The fields the window shows, but for the amount, its words and the
    // due date.
    using R = core::RigaCambiale;
    static constexpr QString R::*const fields[] = {
        &R::luogodata, &R::beneficiar, &R::dom_nome, &R::dom_citta, &R::dom_cap, &R::ris002, &R::dom_prov,
        &R::abi, &R::cab, &R::deb_nome, &R::deb_cf, &R::pariva, &R::deb_ind, &R::deb_citta, &R::deb_cap,
        &R::deb_prov, &R::dom_ind, &R::avallo1nc, &R::avallo1cf, &R::avallo2nc, &R::avallo2cf, &R::firma1nc,
        &R::firma1cf, &R::firma2nc, &R::firma2cf, &R::cod_bene, &R::cod_domi, &R::cod_debi,
    };
    cambiaCambiale(cursoreCambiale(), [](R &r) {
        for (QString R::*f : fields)
            (r.*f).clear();
    });
    refresh();
}

// ---------------------------------------------------------------- exit

void BillWindow::esci()
{
    // The exit path: the bill record committed with its guarantors blanked,
    // the promise ending of the current choice and record number 1; the
    // series committed; every table closed; the backup into `copia` with a
    // notice per file.
    core::esciFinestra(
        *this, optiongroup3->value(),
        [this](const QString &folder) {
            return core::copia_tabelle(folder, [this](const QString &text) {
                forms::Notice::show(text, this);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        },
        allaFineProgramma);
}

} // namespace bill
