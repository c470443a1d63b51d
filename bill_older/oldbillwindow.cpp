/*
 * Runs the window in which one bill is filled in, multiplied into a series of due dates or an
 * instalment plan, and printed. The constructor builds the boxes from binding tables and connects
 * them; onLoad() then opens the session's tables, which must be open before a calculation or a
 * print. Boxes bound to the bill record commit it when left, and the amount also rewrites its
 * words. calcolaRate() and calcolaPiano() fill the series table and set the global `clcrt`,
 * without which stampa() and stampaPiano() refuse. Another group of methods fits the form to the
 * screen, moving its panels into a scroll area when it does not fit.
 */
#include "bill_older/oldbillwindow.h"

#include "core/avvio.h"
#include "core/backup.h"
#include "core/cambialescritta.h"
#include "core/campimodulo.h"
#include "core/consegne.h"
#include "core/datamodel.h"
#include "core/esecuzionestampa.h"
#include "core/globals.h"
#include "core/legameconfig.h"
#include "core/lettere_vecchie.h"
#include "core/offsets.h"
#include "core/printrun.h"
#include "core/pianotabelle.h"
#include "core/scadenze.h"
#include "core/serie.h"
#include "core/uscita.h"
#include "platform/forms/binding.h"
#include "platform/forms/messagebox.h"
#include "platform/report/layout.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "platform/table/session.h"
#include "platform/text/picture.h"

#include "ui_oldbill_c1.h"
#include "ui_oldbill_c2.h"
#include "ui_oldbill_c3.h"
#include "ui_oldbill_c4.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <array>
#include <optional>
#include <stdexcept>

namespace bill_older {

using text::Decimal;

namespace {

namespace t = core::tabelle;
namespace f = core::campi;

// The stamp duty of this window: 12 per thousand, whatever `xmil` holds.
const Decimal kBollo = Decimal(12);

QString picture(const Decimal &v, const char *pic)
{
    // The picture is laid out to a fixed width; the trim drops the blanks at both ends before the
    // text goes into a box.
    return text::formatPicture(v, QString::fromLatin1(pic)).trimmed();
}

using core::modulo::Campo;
using core::modulo::Casella;
using core::modulo::Valore;

// The boxes of C1 that are this window's own.
constexpr Campo kCampiPropriC1[] = {
    // Six integer digits.
    {.controllo = "IMP_CIFRE1", .campo = &f::imp_cifre, .maschera = "999999.99", .importo = true,
     .azzeraEntrando = true},
    // `dom_ind` holds the domicile's address and town together here.
    {.controllo = "DOM_IND1", .campo = &f::dom_ind, .casella = Casella::Righe, .registra = true},
};

// Lays a binding table onto the boxes of `contenitore`, each as large as
// the form makes it: a text area is kept to its lines, Enter and Tab move on.
void legaCampi(const QWidget *contenitore, std::span<const Campo> righe)
{
    // Rows are matched to controls by object name, so renaming a control in the form without its
    // row makes the constructor throw.
    for (const Campo &r : righe) {
        QWidget *box = contenitore->findChild<QWidget *>(QLatin1String(r.controllo));
        auto *area = qobject_cast<forms::EditBox *>(box);
        auto *riga = qobject_cast<forms::TextBox *>(box);
        // qobject_cast gives null both for a missing control and for one of the wrong class, so
        // this one test catches either. A row marked Righe needs an EditBox, other rows a TextBox.
        if (r.casella == Casella::Righe ? !area : !riga)
            throw std::logic_error(std::string("Casella assente: ") + r.controllo);
        if (area) {
            area->bind(t::modulocambiale, *r.campo);
            // A length of 0 in the row means no limit is set here.
            if (r.lunghezza)
                area->setMaxLength(r.lunghezza);
            area->setMultiLineEntry(false);
            // The height follows the font: with a line spacing of 16 pixels and a row of 2 lines
            // the area is 16 * 2 + 12 = 44 pixels high.
            area->setFixedHeight(QFontMetrics(area->font()).lineSpacing() * r.righe + 12);
            continue;
        }
        // A row may have no field: the box then gets its format below but is not bound to the bill
        // record.
        if (r.campo)
            riga->bind(t::modulocambiale, *r.campo);
        // Left empty when the row says the kind comes from the field; otherwise it forces date,
        // number or text.
        std::optional<forms::ValueKind> genere;
        if (r.valore != Valore::DalCampo)
            genere = r.valore == Valore::Data     ? forms::ValueKind::Date
                     : r.valore == Valore::Numero ? forms::ValueKind::Number
                                                  : forms::ValueKind::Text;
        riga->setFormat({genere, QLatin1String(r.maschera), r.lunghezza, r.maiuscole, r.importo, r.azzeraEntrando,
                         r.destra});
    }
}

// `panel` moved the shortest way (up first, on a tie) that leaves `button`,
// with a few pixels around it, uncovered and keeps `panel` inside `area`; as
// it is when it covers nothing of the button or no such way fits.
QRect scopriPulsante(const QRect &panel, const QRect &button, const QRect &area)
{
    // The button is grown by 8 pixels on each side, so a panel that merely comes close to it
    // counts as covering it.
    const QRect b = button.adjusted(-8, -8, 8, 8);
    if (!panel.intersects(b))
        return panel;
    // The shifts are up, down, left and right, in that order. QRect's bottom() and right() are the
    // last pixel inside, hence the 1: with b.top() at 100 and panel.bottom() at 150 the first
    // shift is -51, and the panel then ends at 99.
    const QPoint passi[] = {{0, b.top() - 1 - panel.bottom()},
                            {0, b.bottom() + 1 - panel.top()},
                            {b.left() - 1 - panel.right(), 0},
                            {b.right() + 1 - panel.left(), 0}};
    std::optional<QPoint> scelto;
    // The comparison is strict, so of two equally long shifts the earlier in the list wins. A
    // shift that would push the panel out of `area` is passed over even when it is the shortest.
    for (const QPoint &d : passi)
        if (area.contains(panel.translated(d)) && (!scelto || d.manhattanLength() < scelto->manhattanLength()))
            scelto = d;
    return scelto ? panel.translated(*scelto) : panel;
}

} // namespace

// The order in the body matters: the containers must exist before prepara() fills them, prepara()
// sets the pointers that collega() connects, and the exit button and the natural size are known
// only after that. No table is opened here, so the window can be built without a session's data.
OldBillWindow::OldBillWindow(QWidget *parent)
    : forms::Window(parent, QStringLiteral("MODULOCAMBIALE2"), QString(),
                    forms::Window::Options{.modal = true,
                                           .topLevel = true,
                                           .maximizeButton = true,
                                           .minimizeButton = false,
                                           .movable = true,
                                           .escapeExits = false})
{
    c1 = new forms::Container(this, QStringLiteral("C1"));
    container1 = new forms::Container(this, QStringLiteral("Container1"));
    c2 = new forms::Container(this, QStringLiteral("C2"));
    c3 = new forms::Container(this, QStringLiteral("C3"));
    c4 = new forms::Container(this, QStringLiteral("C4"));
    // C1 stays visible as the form itself; these four lie over it and start hidden. The filled
    // background keeps the boxes of C1 from showing through.
    for (forms::Container *c : {c2, c3, c4, container1}) {
        c->setFrameShape(QFrame::StyledPanel);
        c->setAutoFillBackground(true);
        c->hide();
    }
    command3 = new forms::Button(this);
    command3->setObjectName(QStringLiteral("Command3"));
    command3->setText(QStringLiteral("Piano Ammortamento"));
    // Hidden, but its click handler is still connected in collega(); calcolaPiano() does the same
    // calculation directly instead of clicking it.
    command3->hide();
    prepara();
    collega();
    setExitButton(command9);
    // The 24 extra pixels leave a margin of 12 on each side once C1 is centred. This size is also
    // what adattaAllArea() compares with the screen to decide whether the form must scroll.
    m_naturale = c1->sizeHint() + QSize(24, 24);
    resize(m_naturale);
    disponiContenitori();
}

OldBillWindow::~OldBillWindow() = default;

// The Ui structs are locals and end with this method. The widgets they create belong to their
// containers, so the pointers copied into the members stay valid as long as the window.
void OldBillWindow::prepara()
{
    Ui::OldBillC1 u1;
    u1.setupUi(c1);
    // The shared rows first, then the window's own. Both calls look in C1, so a control named in
    // either table must exist there.
    legaCampi(c1, core::modulo::kCampiC1);
    legaCampi(c1, kCampiPropriC1);
    impCifre1 = u1.IMP_CIFRE1;
    impLett1 = u1.IMP_LETT1;
    scadenza1 = u1.SCADENZA1;
    beneficiar1 = u1.BENEFICIAR1;
    luogodata1 = u1.LUOGODATA1;
    debNome1 = u1.DEB_NOME1;
    debCf1 = u1.DEB_CF1;
    debInd1 = u1.DEB_IND1;
    debCap1 = u1.DEB_CAP1;
    debCitta1 = u1.DEB_CITTA1;
    debProv1 = u1.DEB_PROV1;
    txtPariva = u1.txtPariva;
    domNome1 = u1.DOM_NOME1;
    txtAbi = u1.txtAbi;
    txtCab = u1.txtCab;
    domInd1 = u1.DOM_IND1;
    domCitta1 = u1.DOM_CITTA1;
    domCap1 = u1.DOM_CAP1;
    domProv1 = u1.DOM_PROV1;

    text2 = u1.Text2;
    text4 = u1.Text4;
    // Text4, Text1 and TxtBollo show results written by calcolaRate(), so the user cannot type in
    // them.
    text4->setReadOnly(true);
    text1 = u1.Text1;
    txtBollo = u1.TxtBollo;
    for (forms::TextBox *x : {text1, txtBollo})
        x->setReadOnly(true);
    txtCapitale = u1.TxtCapitale;
    txtInteresse = u1.TxtInteresse;
    txtRate = u1.TxtRate;

    scadenzaOption = u1.ScadenzaOption;
    scadenzaTipo = u1.ScadenzaTipo;
    optiongroup3 = u1.Optiongroup3;
    optiongroup4 = u1.Optiongroup4;
    optiongroup5 = u1.Optiongroup5;
    // The group is hidden but not dead: its value is still set from the config table in
    // onGotFocus().
    optiongroup5->hide();
    check1 = u1.Check1;
    check2 = u1.Check2;
    check3 = u1.Check3;
    check4 = u1.Check4;
    check4->hide();
    check4->setChecked(true);

    command7 = u1.Command7;
    command7->setIcon(forms::icon(QStringLiteral("confirm")));
    command1 = u1.Command1;
    command1->setIcon(forms::icon(QStringLiteral("print")));
    cmdInteressi = u1.CmdInteressi;
    command11 = u1.Command11;
    command12 = u1.Command12;
    command5 = u1.Command5;
    command2 = u1.Command2;
    command4 = u1.Command4;
    command13 = u1.Command13;
    command6 = u1.Command6;
    command9 = u1.Command9;
    command9->setIcon(forms::icon(QStringLiteral("exit")));
    command8 = u1.Command8;
    command8->hide();

    grid1 = u1.Grid1;
    grid1->setRecordSource(t::scadenze);
    // The order of kColonneSerie fixes the column numbers, and other code relies on them:
    // collega() watches column 2 and modificaManuale() opens columns 1 and 2 for editing.
    for (const core::modulo::Colonna &c : core::modulo::kColonneSerie) {
        const int colonna = grid1->addColumn(QLatin1String(c.titolo), *c.campo, c.larghezza, false,
                                             QLatin1String(c.picture));
        if (c.importo)
            grid1->setColumnAmount(colonna, true);
    }
    grid1->horizontalHeader()->setStretchLastSection(true);
    grid1->setMinimumHeight(160);
    c1->adjustSize();

    Ui::OldBillC2 u2;
    u2.setupUi(c2);
    // The position in this list is the meaning: opzioni() copies the boxes by index, and
    // stampaPiano() reads 0, 1 and 2 as amount, words and due date to leave out. Changing the
    // order here changes what is left out of the print.
    nonStampare = {u2.Check1, u2.Check2, u2.Check3, u2.Check4, u2.Check5, u2.Check6, u2.Check7, u2.Check8,
                   u2.Check9, u2.Check10, u2.Check11, u2.Check12, u2.Check13, u2.Check14, u2.Check15, u2.Check16};
    // Check17 is disabled, hidden and not part of the list above, so it has no effect on the print
    // options.
    u2.Check17->setEnabled(false);
    u2.Check17->hide();
    c2->adjustSize();

    Ui::OldBillC3 u3;
    u3.setupUi(c3);
    legaCampi(c3, core::modulo::kCampiC3);
    c3->adjustSize();

    Ui::OldBillC4 u4;
    u4.setupUi(c4);
    combo1 = u4.Combo1;
    dimensione = u4.Check1;
    spin1 = u4.Spin1;
    spin2 = u4.Spin2;
    spin3 = u4.Spin3;
    spin4 = u4.Spin4;
    // Each pair of spinners goes with its labels, so that seguiDimensione() can enable or grey out
    // the whole group at once. Both lists must be filled before the call below.
    primaCoppia = {spin1, spin2, u4.LblSpin1, u4.LblSpin2, u4.Label2};
    secondaCoppia = {spin3, spin4, u4.LblSpin3, u4.LblSpin4, u4.Label3};
    seguiDimensione();
    // The limits are symmetric around 0, in millimetres, and the two pairs have different ones:
    // the first moves the print, the second belongs to the size option.
    forms::setRanges({spin1, spin2}, -core::kSpostamentoMaxMm, core::kSpostamentoMaxMm);
    forms::setRanges({spin3, spin4}, -core::kDimensioneMaxMm, core::kDimensioneMaxMm);
    salvaEStampa = u4.Command1;
    salvaEStampa->setIcon(forms::icon(QStringLiteral("print")));
    pulsanteIndietro = u4.Command2;
    resetta = u4.Command3;
    c4->adjustSize();
    // Container1 is the cover laid over C1 while the print panel is open, so it takes the size of
    // C1, which is final at this point.
    container1->resize(c1->size());
}

void OldBillWindow::collega()
{
    // One commit handler serves the boxes marked `registra`, from the shared table and from the
    // window's own.
    auto commit = [this] { registraCambiale(); };
    // The boxes that commit the bill record when they are left.
    for (std::span<const Campo> righe : {std::span<const Campo>(core::modulo::kCampiC1), campiPropriC1()})
        for (const Campo &r : righe)
            if (r.registra)
                forms::onLostFocus(c1->findChild<QWidget *>(QLatin1String(r.controllo)), commit);
    // The amount has its own way out: it is checked, stored and turned into words, and can pull
    // the focus back.
    impCifre1->onLostFocus([this] { esceImporto(); });
    // Second half of the refusal begun in esceImporto(). With `nerr` at 1 the focus that lands
    // here goes back to the amount once; clearing `nerr` first lets the next visit through instead
    // of trapping the user.
    impLett1->onGotFocus([this] {
        if (nerr == 1) {
            nerr = 0;
            impCifre1->setFocus(Qt::OtherFocusReason);
        }
    });
    // The same return to the amount as for the words, for a user who clicks the number of
    // instalments after a refusal.
    text2->onClick([this] {
        if (nerr == 1) {
            nerr = 0;
            impCifre1->setFocus(Qt::OtherFocusReason);
        }
        update();
    });

    // The tick is written to the config table at the click, as 1 or 0, and onGotFocus() reads it
    // back; the option groups below store their value the same way.
    check1->onClick([this] { scriviOpzione(core::config::kStampaCodice, QStringLiteral("Stampa codice"), check1->isChecked()); });
    check3->onClick([this] { scriviOpzione(core::config::kArchivia, QStringLiteral("Archivia Cambiali"), check3->isChecked()); });
    check4->onClick([this] { scriviOpzione(core::config::kCentrato, QStringLiteral("Modulo centrato"), check4->isChecked()); });
    optiongroup4->onClick([this] {
        scriviOpzione(core::config::kCodicePosizione, QStringLiteral("Cod. Basso/Alto"), optiongroup4->value());
    });
    optiongroup5->onClick([this] {
        scriviOpzione(core::config::kAllineamento, QStringLiteral("Dx/Sx/Cx"), optiongroup5->value());
    });
    check2->onClick([this] { modificaManuale(check2->isChecked()); });
    // One recompute per edit ended of the amounts (core::FineModificaSerie);
    // one ended by Enter leaves the cell current and recomputes all the same.
    forms::watchColumnEdits(
        grid1, 2,
        {.accept = nullptr,   // any amount: the words tell the amounts they cannot say
         .valueHanded = [this] { fineModifica.valoreScritto(); },
         .lostFocus = [this] { if (fineModifica.allaPerditaFuoco(serieInSospeso())) ricalcolaSerie(); },
         .committed = [this] { if (fineModifica.allaConferma()) ricalcolaSerie(); }});

    command7->onClick([this] { calcolaRate(); });
    cmdInteressi->onClick([this] { calcolaPiano(); });
    // campoFinito() comes first here and in the handlers that open another window or print: an
    // amount still being typed is checked and stored before anything else reads it.
    command1->onClick([this] { if (campoFinito()) stampa(); });
    pulsanteIndietro->onClick([this] { indietro(); });
    command9->onClick([this] { esci(); });
    command11->onClick([this] {
        mostraNascondi(c2, command11, QStringLiteral("Visualizza Opzioni di Stampa"), QStringLiteral("Nascondi Opzioni di Stampa"));
    });
    command12->onClick([this] {
        mostraNascondi(c3, command12, QStringLiteral("Visualizza Opzioni Av./Firma"), QStringLiteral("Nascondi Opzioni Av./Firma"));
    });
    command5->onClick([this] { if (campoFinito()) emit archivioCambialiRichiesto(); });
    command2->onClick([this] {
        if (!campoFinito())
            return;
        // Marks that the customer list was opened to pick a debtor; onGotFocus() tests this flag
        // when the window gets the focus back. It must be set before the signal, since the
        // receiver may open its window at once.
        core::globals().daticlieana = 1;
        emit anagraficaClientiRichiesta();
    });
    command6->onClick([this] { if (campoFinito()) emit stampaRetroRichiesta(); });
    command13->onClick([this] { if (campoFinito()) stampaFaxsimile(); });
    command4->onClick([this] { if (campoFinito()) stampaPiano(); });
    command8->onClick([this] { anteprima(); });
    command3->onClick([this] {
        tbl::Session &s = forms::session();
        // Closed at the end when it was not open before.
        const tbl::Lease plan = tbl::Lease::exclusive(s, t::ammortamento);
        // If calcola_quote() throws, commit() is not reached and the changes to the plan are not
        // kept.
        tbl::Transaction tx(s);
        piani::calcola_quote(*plan);
        tx.commit();
    });
    salvaEStampa->onClick([this] { salvaEStampaClic(); });
    resetta->onClick([this] {
        if (!forms::MessageBox::ask(this, QStringLiteral("Reset margini di stampa"),
                                    QStringLiteral("Questa opzione resetta i margini di stampa\n\rSi vuole procedere?")))
            return;
        // The stored margins are reset first, then the four spinners, so that the panel shows 0 as
        // well.
        core::resetta_margini(forms::session(), core::globals().cartellaProgramma());
        for (forms::Spinner *x : {spin1, spin2, spin3, spin4})
            x->setValue(0);
        // The reset leaves texts compared as far as the right-hand one goes.
        forms::session().settings().exact = false;
    });
    dimensione->onClick([this] { seguiDimensione(); });
}

void OldBillWindow::seguiDimensione()
{
    // Exactly one group is enabled at a time, by the size box. salvaEStampaClic() picks its
    // spinners by the same box, so it reads the pair the user can change.
    const bool on = dimensione->isChecked();
    for (QWidget *w : secondaCoppia)
        w->setEnabled(on);
    for (QWidget *w : primaCoppia)
        w->setEnabled(!on);
}

std::span<const core::modulo::Campo> OldBillWindow::campiPropriC1()
{
    // The span points at a constant table that lasts as long as the program, so a caller may keep
    // it.
    return kCampiPropriC1;
}

tbl::Cursor &OldBillWindow::cambiale() const
{
    // The cursor is looked up at each call and not kept, because onLoad() closes the tables and
    // opens them again.
    return forms::session().cursor(t::modulocambiale);
}

tbl::Cursor &OldBillWindow::serie() const
{
    return forms::session().cursor(t::scadenze);
}

void OldBillWindow::registraCambiale()
{
    // Unlike cambiale(), this copes with a closed table: a box that loses the focus when the bill
    // table is no longer open commits nothing.
    if (tbl::Cursor *c = forms::session().find(t::modulocambiale))
        c->commit();
}

void OldBillWindow::scriviOpzione(int recno, const QString &descriz, int stato)
{
    // The same description is given for on and off, so the row's text does not depend on the
    // state; only the number does.
    core::LegameConfig voce;
    voce.recno = recno;
    voce.descrizAcceso = descriz;
    voce.descrizSpento = descriz;
    voce.scriviStato(stato);
}

// ------------------------------------------------------------------ load

void OldBillWindow::onLoad()
{
    auto &s = forms::session();
    auto &g = core::globals();
    s.settings().deletedHidden = true;
    nerr = 0;
    // Tables left open by an earlier window are closed first, before the default folder changes
    // and the tables are opened from it.
    s.closeAll();
    // No series exists yet: at 0, stampa() and stampaPiano() refuse with a notice until
    // calcolaRate() has run.
    g.clcrt = 0;
    g.lavoro = QDir::toNativeSeparators(QDir::currentPath() + QLatin1Char('/'));
    s.settings().defaultFolder = QDir::currentPath();

    // The config table is shared, while the other three are this window's working tables and are
    // opened exclusively.
    s.open(t::config, t::config, tbl::OpenMode::Shared);
    s.open(t::scadenze, t::scadenze, tbl::OpenMode::Exclusive);
    s.open(t::stacambiale, t::stacambiale, tbl::OpenMode::Exclusive);
    s.open(t::modulocambiale, t::modulocambiale, tbl::OpenMode::Exclusive);
    {
        // The series and the print rows start empty on each load, both in one transaction. The
        // bill table is not emptied, which is how the last amount and its words come back on the
        // next run.
        tbl::Transaction tx(s);
        s.cursor(t::scadenze).zap();
        s.cursor(t::stacambiale).zap();
        tx.commit();
    }
    // From here on edits are held until commit(), which is what registraCambiale() relies on and
    // what serieInSospeso() asks about. It is set after the tables have been emptied.
    for (const QString &a : {t::scadenze, t::modulocambiale, t::stacambiale, t::config})
        s.cursor(a).setBuffering(tbl::Buffering::Table);
    // An empty bill table has no row 1 to go to, so the move is skipped.
    if (cambiale().recordCount() >= 1)
        cambiale().go(1);

    tbl::Cursor &config = s.cursor(t::config);
    // The title is read by row number, so the table must have at least that many rows; with fewer,
    // the window keeps the title it has.
    if (config.recordCount() >= core::config::kTitolo)
        setWindowTitle(config.valueAt(core::config::kTitolo, config.fieldIndex(f::descriz)).toText().trimmed());

    // Value 1 is the starting choice; onGotFocus() then replaces it in groups 4 and 5 when the
    // config table holds another.
    for (forms::OptionGroup *o : {scadenzaOption, scadenzaTipo, optiongroup3, optiongroup4, optiongroup5})
        o->setValue(1);
    text2->setValue(QString());
    text4->setValue(QDate());
    text1->setValue(QString());
    txtBollo->setValue(QString());
    for (forms::TextBox *x : {txtCapitale, txtInteresse, txtRate})
        x->setValue(QStringLiteral("0"));
    modificaManuale(false);
    refresh();
    grid1->refresh();
    // The focus starts on the beneficiary, so the check in esceImporto() does not run until the
    // user has entered the amount and left it.
    beneficiar1->setFocus(Qt::OtherFocusReason);
    adattaAlloSchermo();
}

void OldBillWindow::onGotFocus()
{
    auto &g = core::globals();
    auto stato = [](int recno) {
        core::LegameConfig v;
        v.recno = recno;
        return v.leggiStato();
    };
    // The ticks are only ever set here: a stored state other than 1 leaves the box as it is.
    if (stato(core::config::kStampaCodice) == 1)
        check1->setChecked(true);
    if (stato(core::config::kArchivia) == 1)
        check3->setChecked(true);
    // A state of 0 is not a choice of the group, so the value set in onLoad() stays.
    if (const int v = stato(core::config::kCodicePosizione))
        optiongroup4->setValue(v);
    if (const int v = stato(core::config::kAllineamento))
        optiongroup5->setValue(v);
    if (stato(core::config::kCentrato) == 1)
        check4->setChecked(true);
    // The debtor pick-up: six fields only.
    if (g.daticlieana == 1 && forms::session().isOpen(t::modulocambiale)) {
        core::consegna_debitore(cambiale(), g, core::ConsegnaDebitore::SeiCampi);
        // The handover writes to the bill record, not to the boxes; the refresh brings the new
        // debtor on to the screen.
        refresh();
    }
    forms::Window::onGotFocus();
}

QWidget *OldBillWindow::superficie() const
{
    // The parent of the containers: the scrolled form when there is one, otherwise the window.
    // Positions must be computed against this widget, whose size can exceed the window's. The
    // const_cast is needed because the method is const while its callers move the children.
    return m_foglio ? m_foglio : const_cast<OldBillWindow *>(this);
}

void OldBillWindow::disponiContenitori()
{
    // Fitting the scroll area can resize the form inside it, and eventFilter() then calls this
    // method again. That second call sets the same rectangle, which causes no further resize, so
    // the calls end there.
    if (m_scorrimento)
        m_scorrimento->setGeometry(rect());
    QWidget *const s = superficie();
    const int w = s->width(), h = s->height();
    // The floor of 0 keeps the top left corner reachable: a panel 900 wide on a surface of 800
    // goes to 0, not to -50.
    auto centred = [&](QWidget *x) { x->move(qMax(0, (w - x->width()) / 2), qMax(0, (h - x->height()) / 2)); };
    centred(c1);
    container1->setGeometry(c1->geometry());
    centred(c4);
    // C2: its top a third of its height above the middle, its left edge
    // right of the centre by its width / 2.3; kept inside the form, and off
    // the button that hides it again.
    QRect r(w / 2 + int(c2->width() / 2.3), h / 2 - c2->height() / 3, c2->width(), c2->height());
    // Example: on a surface 1000 wide a C2 of 400 would start at 500 + 173 = 673 and run over the
    // edge, so it is pulled back to 1000 - 400 = 600.
    r.moveLeft(qMax(0, qMin(r.left(), w - r.width())));
    r.moveTop(qMax(0, qMin(r.top(), h - r.height())));
    // The button lies in C1, so its place on the surface is right only after C1 has been centred
    // above.
    c2->move(scopriPulsante(r, QRect(command11->mapTo(s, QPoint(0, 0)), command11->size()), QRect(0, 0, w, h)).topLeft());
    c3->move(qMax(0, (w - c3->width()) / 2), qMax(0, h / 2 - c3->height() / 3));
}

void OldBillWindow::adattaAlloSchermo()
{
    QScreen *schermo = screen() ? screen() : QGuiApplication::primaryScreen();
    // A maximized or full screen window already has its size from the system and is left alone.
    if (!schermo || isMaximized() || isFullScreen())
        return;
    // The frame is known once the window is on the screen.
    const QRect dentro = geometry(), fuori = frameGeometry();
    // Before the window is shown its frame has no known size, so the margins are taken as 0;
    // onActivate() repeats the fit once with the real ones.
    const QMargins cornice = isVisible() ? QMargins(dentro.left() - fuori.left(), dentro.top() - fuori.top(),
                                                    fuori.right() - dentro.right(), fuori.bottom() - dentro.bottom())
                                         : QMargins();
    adattaAllArea(schermo->availableGeometry(), cornice);
}

void OldBillWindow::adattaAllArea(const QRect &area, const QMargins &cornice)
{
    // The room left for the contents. An area of 1366 x 768 with a frame of 8 left, right and
    // below and 31 above leaves 1350 x 729.
    const QSize spazio = area.marginsRemoved(cornice).size();
    const bool entra = m_naturale.width() <= spazio.width() && m_naturale.height() <= spazio.height();
    // The usual case: the form fits and was not scrolling, so nothing moves. The other cases are a
    // return from scrolling, a first scroll area, or a new size for the existing one.
    if (entra && !m_scorrimento)
        return;
    // The containers move between the window and the scrolled form in the
    // order they lie, each as shown or hidden as it was; the focus stays
    // where it was.
    const QPointer<QWidget> focus = focusWidget() != this ? focusWidget() : nullptr;
    auto trasferisci = [this](QWidget *da, QWidget *a) {
        const QList<QWidget *> pannelli = {c1, container1, c2, c3, c4};
        // A copy of the child list, because setParent() changes the original while the loop runs.
        const QObjectList figli = da->children();
        for (QObject *o : figli)
            if (auto *p = qobject_cast<QWidget *>(o); p && pannelli.contains(p)) {
                // setParent() hides a widget, so the state is read before and put back after.
                // isHidden() tells a panel hidden on purpose from one that is merely not on the
                // screen because its parent is not.
                const bool nascosto = p->isHidden();
                p->setParent(a);
                p->setVisible(!nascosto);
            }
    };
    // Moving a container to another parent takes the focus from the field inside it; this gives it
    // back. The QPointer covers a widget deleted in the meantime.
    auto rendiFocus = [&] {
        if (focus && focusWidget() != focus)
            focus->setFocus(Qt::OtherFocusReason);
    };
    if (entra) {
        // A screen that now holds the form: the form at its own size again.
        trasferisci(m_foglio, this);
        // The panels must already be back on the window at this point: deleting the scroll area
        // below also deletes the form inside it, with whatever it still holds.
        for (QWidget *p : {c2, c3, c4})
            p->removeEventFilter(this);
        delete m_scorrimento;
        // Both pointers are cleared before disponiContenitori(), since superficie() would
        // otherwise return the deleted form.
        m_scorrimento = nullptr;
        m_foglio = nullptr;
        resize(m_naturale);
        disponiContenitori();
        rendiFocus();
        return;
    }
    // Built once; a later call for another screen reuses it and only computes the size again.
    if (!m_scorrimento) {
        m_scorrimento = new QScrollArea(this);
        m_scorrimento->setObjectName(QStringLiteral("Scorrimento"));
        m_scorrimento->setFrameShape(QFrame::NoFrame);
        // Together with the minimum size below: the form grows with the window but does not shrink
        // under its natural size, and from there on the scroll bars take over.
        m_scorrimento->setWidgetResizable(true);
        m_foglio = new QWidget;
        m_foglio->setObjectName(QStringLiteral("Foglio"));
        m_foglio->setMinimumSize(m_naturale);
        m_foglio->resize(m_naturale);
        trasferisci(this, m_foglio);
        // The scroll area takes ownership of the form here.
        m_scorrimento->setWidget(m_foglio);
        m_scorrimento->setGeometry(rect());
        m_scorrimento->lower();
        m_scorrimento->show();
        // The filter on the form lays the panels out again on a resize; the one on the panels
        // scrolls to them when they open.
        m_foglio->installEventFilter(this);
        for (QWidget *p : {c2, c3, c4})
            p->installEventFilter(this);
        // The field the focus moves to (Enter, Tab, a handler) comes into view.
        connect(qApp, &QApplication::focusChanged, m_scorrimento, [this](QWidget *, QWidget *ora) {
            // The signal reports focus changes of the whole application, so widgets outside this
            // form are ignored. The connection has the scroll area as its context and ends when
            // that is deleted.
            if (m_foglio && ora && m_foglio->isAncestorOf(ora))
                m_scorrimento->ensureWidgetVisible(ora);
        });
    }
    // Scroll bars only where the form does not fit, each taking its room.
    const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // One bar can make the other necessary. With a form of 1000 x 700, a room of 1010 x 650 and
    // bars of 17, the height needs a vertical bar, and 1000 + 17 is more than 1010, so a
    // horizontal one is needed too.
    bool verticale = m_naturale.height() > spazio.height(), orizzontale = m_naturale.width() > spazio.width();
    verticale = verticale || (orizzontale && m_naturale.height() + barra > spazio.height());
    orizzontale = orizzontale || (verticale && m_naturale.width() + barra > spazio.width());
    resize(qMin(spazio.width(), m_naturale.width() + (verticale ? barra : 0)),
           qMin(spazio.height(), m_naturale.height() + (orizzontale ? barra : 0)));
    // Centred by its outer size, frame included. Before the window is shown the frame is not
    // known, so it is not moved.
    if (isVisible()) {
        const QSize fuori = size().grownBy(cornice);
        move(area.left() + (area.width() - fuori.width()) / 2, area.top() + (area.height() - fuori.height()) / 2);
    }
    disponiContenitori();
    rendiFocus();
}

bool OldBillWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_foglio && watched == m_foglio && event->type() == QEvent::Resize)
        disponiContenitori();
    else if (m_scorrimento && event->type() == QEvent::Show && (watched == c2 || watched == c3 || watched == c4))
        // A panel opened on a form that scrolls comes into view.
        m_scorrimento->ensureWidgetVisible(static_cast<QWidget *>(watched), 0, 0);
    // The filter only watches: it consumes none of the events and passes them on to the base
    // class.
    return forms::Window::eventFilter(watched, event);
}

void OldBillWindow::onActivate()
{
    // Once on the screen, with its frame known: fitted again if it spills over.
    if (!m_adattataAlloSchermo && isVisible()) {
        // Set before the call, so that an activation caused by the new size does not fit the
        // window a second time.
        m_adattataAlloSchermo = true;
        adattaAlloSchermo();
    }
    disponiContenitori();
    forms::Window::onActivate();
}

void OldBillWindow::onResize()
{
    disponiContenitori();
    forms::Window::onResize();
}

// ------------------------------------------------------------ the amount

void OldBillWindow::rifiuta(const QString &testo, const QString &titolo)
{
    forms::MessageBox::notice(this, testo, titolo);
}

void OldBillWindow::esceImporto()
{
    tbl::Session &s = forms::session();
    const Decimal importo = impCifre1->value().toDecimal();
    // Only computed here; the record is written below, and the notice comes last.
    const core::RifiutoImporto r = core::controllaImportoVecchio(importo);
    // The amount and its words reach the record together; a refused amount
    // is stored as typed before the notice, as it always was.
    try {
        core::registraCambialeScritta(s, [&] {
            // The first commit stores the amount itself, whether or not it was accepted; the
            // second, further down, stores the words and runs only for an accepted amount.
            registraCambiale();
            if (!r.rifiutato()) {
                // An amount without words empties the box, so the words of the previous amount do
                // not remain beside the new one.
                impLett1->setText(core::lettere_vecchie(importo).value_or(QString()));
                registraCambiale();
            }
        });
    } catch (...) {
        // The boxes are filled again from the record, so they do not show words that were not
        // stored.
        refresh();
        throw;
    }
    if (r.rifiutato()) {
        // The notice comes before `nerr` is set, and the focus is asked for last. Typing 0, for
        // instance, shows "Importo = 0"; the box then holds 0 and has the focus, and `nerr` at 1
        // makes the words or the instalment box send the user back once.
        rifiuta(r.testo, r.titolo);
        nerr = 1;
        impCifre1->setValue(Decimal(0));
        impCifre1->setFocus(Qt::OtherFocusReason);
    }
}

// Another window is about to open (or the print panel): the field being
// edited is finished first, as "Esci" finishes it. A field that refuses to
// be left (the amount out of range) keeps the focus, and nothing opens.
bool OldBillWindow::campoFinito()
{
    return fieldFinished();
}

bool OldBillWindow::serieInSospeso() const
{
    // The open test must come first: serie() expects an open table. The grid's lost focus handler
    // uses this to learn whether an edit is still waiting to be committed.
    return forms::session().isOpen(t::scadenze) && serie().hasPending();
}

void OldBillWindow::ricalcolaSerie()
{
    if (!forms::session().isOpen(t::scadenze))
        return;
    // Every row's amount and words as one change, in this window's words:
    // an amount they cannot say (0 or less, above 100.999) is not taken, the
    // row keeps 0 and says so.
    const Decimal totale = core::ricalcola_serie(serie(), core::lettere_vecchie);
    // The total follows the rows as edited by hand, so it replaces the product that calcolaRate()
    // had written.
    text1->setValue(picture(totale, "9,999,999,999.99"));
    grid1->refresh();
}

void OldBillWindow::modificaManuale(bool on)
{
    // Columns 1 and 2 are switched together. An edit in column 2 is followed by ricalcolaSerie(),
    // through the handlers set in collega().
    grid1->setEditing(on, {1, 2});
}

void OldBillWindow::mostraNascondi(forms::Container *panel, forms::Button *button, const QString &show,
                                   const QString &hide)
{
    panel->toggleWith(button, show, hide);
}

// ---------------------------------------------------------------- series

void OldBillWindow::calcolaRate()
{
    auto &g = core::globals();
    // Values still pending in the bill record are committed first, so the bill and the series made
    // from it agree.
    registraCambiale();
    const Decimal importo = impCifre1->value().toDecimal();
    const core::SerieScadenze s = core::genera_scadenze(scadenza1->value().toDate(), text2->text(),
                                                        scadenzaOption->value(), scadenzaTipo->value());
    // Refused before anything is written: the old series, its totals and `clcrt` stay as they
    // were.
    if (!s.ok()) {
        forms::MessageBox::notice(this, s.messaggio());
        return;
    }
    {
        // The series wholly replaced, or left as it was.
        tbl::Transaction tx(forms::session());
        core::scrivi_serie(serie(), s, importo, impLett1->text());
        tx.commit();
    }
    // Set only after the series is stored, since this is what lets the print methods go on.
    g.clcrt = 1;
    // The generator may have used another rule, or a single instalment, in place of what was
    // asked; the boxes are corrected to show what was really done.
    if (s.regolaCambiata || scadenzaTipo->value() != s.regola)
        scadenzaTipo->setValue(s.regola);
    if (s.rateImpostateAUno)
        text2->setValue(QStringLiteral("1"));
    // The amount is that of one bill: 12 instalments of 250 give 3000.
    text1->setValue(picture(Decimal(s.rate) * importo, "9,999,999,999.99"));
    // When no duty is returned, the box keeps the text it had.
    if (const auto bollo = core::calcola_bollo(importo, kBollo))
        txtBollo->setValue(picture(*bollo, "9,999,999.99"));
    // The last due date of the series; reading it needs a series that is not empty, and a refused
    // one has already returned above.
    text4->setValue(s.scadenze.back());
    grid1->refresh();
}

void OldBillWindow::calcolaPiano()
{
    tbl::Session &s = forms::session();
    const piani::Piano piano = piani::calcolaPiano(
        {txtCapitale->text(), txtInteresse->text(), txtRate->text(), scadenzaOption->value()});
    // The checks come in order: the plan's figures, the instalment as an amount, the due dates.
    // Each one stops with its own notice while the tables and boxes are still untouched.
    if (!piano.ok) {
        forms::MessageBox::notice(this, piano.avviso, QString());
        return;
    }
    // An instalment the amount field refuses stops the plan here, before
    // the plan or the series is touched.
    const core::RifiutoImporto r = core::controllaImportoVecchio(piano.rata);
    if (r.rifiutato()) {
        rifiuta(r.testo, r.titolo);
        return;
    }
    // The series is generated here only to see whether it can be; calcolaRate() makes it again
    // below. Without this trial its refusal would show up halfway through the transaction.
    const core::SerieScadenze serieNuova = core::genera_scadenze(
        scadenza1->value().toDate(), Decimal(piano.rate), scadenzaOption->value(), scadenzaTipo->value());
    if (!serieNuova.ok()) {
        forms::MessageBox::notice(this, serieNuova.messaggio());
        return;
    }
    // The bill's amount, the plan, the series and the plan's breakdown as
    // one change: one that fails leaves the tables as they were.
    const int clcrt = core::globals().clcrt;
    // The transaction brings back the tables but not the boxes or the global, so these are saved
    // by hand; the catch block restores them by position in this array.
    const std::array<forms::Value, 4> risultati{text1->value(), text2->value(), text4->value(), txtBollo->value()};
    try {
        tbl::Transaction tx(s);
        // The number of instalments and the amount go into the boxes first, because calcolaRate()
        // takes its input from there and not from `piano`.
        text2->setValue(QString::number(piano.rate));
        impCifre1->setValue(piano.rata);
        // Called directly, as setting a value does not make the box lose the focus. It stores the
        // amount and writes the words that calcolaRate() copies into the series.
        esceImporto();
        command7->setFocus();

        tbl::Lease tabellaPiano = tbl::Lease::exclusive(s, t::ammortamento);
        tabellaPiano.closeAtEnd();
        tbl::Cursor &plan = *tabellaPiano;
        piani::scriviPiano(plan, piano);
        core::globals().clcrt = 1;
        calcolaRate();
        // The plan's own total takes the place of the product just written by calcolaRate().
        text1->setValue(picture(piano.totale, "9,999,999,999.99"));
        // The due dates are read back from the series, so this must follow calcolaRate(), and the
        // breakdown below must follow both.
        piani::scriviScadenze(plan, core::riepilogo_serie(serie()).scadenze);
        // The breakdown is the hidden "Piano Ammortamento"'s work (its
        // error boundary would show a failure and go on: called here so
        // that a failure rolls the whole plan back).
        {
            const tbl::Lease quote = tbl::Lease::exclusive(s, t::ammortamento);
            piani::calcola_quote(*quote);
        }
        tx.commit();
    } catch (...) {
        core::globals().clcrt = clcrt;
        text1->setValue(risultati[0]);
        text2->setValue(risultati[1]);
        text4->setValue(risultati[2]);
        txtBollo->setValue(risultati[3]);
        refresh();
        grid1->refresh();
        // Thrown again after the clean-up, so that the failure still reaches the caller.
        throw;
    }
}

void OldBillWindow::stampaPiano()
{
    tbl::Session &s = forms::session();
    // Without a calculated series there is nothing to print, and the plan table is not even
    // opened.
    if (core::globals().clcrt == 0) {
        forms::MessageBox::notice(this, QStringLiteral("Attenzione!\n\rInserire almeno una rata.\n\rPremere Calcola Rate"),
                                  QString());
        return;
    }
    {
        // A plan with a row for every bill of the series, or nothing is printed.
        tbl::Lease plan(s, t::ammortamento, t::ammortamento, tbl::OpenMode::Shared);
        plan.closeAtEnd();
        // Compares the plan with the number of bills in the series; an empty text means that they
        // agree. A series calculated again with another number of instalments after the plan is
        // caught here.
        const QString rifiuto = piani::controllaPianoFisso(*plan, serie().count(true));
        if (!rifiuto.isEmpty()) {
            forms::MessageBox::notice(this, rifiuto, QString());
            return;
        }
    }
    if (!forms::MessageBox::ask(this, QStringLiteral("Hai scelto di stampare il piano di ammortamento"),
                                QStringLiteral("I dati sono corretti?\n\rLe opzioni di stampa sono corrette? "))) {
        // On No the user is taken to the number of instalments to correct the data; nothing has
        // been written yet.
        text2->setFocus(Qt::OtherFocusReason);
        return;
    }
    piani::OpzioniStampaPiano o;
    o.promessa = optiongroup3->value();
    o.posizioneCodice = optiongroup4->value();
    o.numerazione = check1->isChecked();
    // Of the boxes for what to leave out, the plan uses the first three.
    o.nonImporto = nonStampare[0]->isChecked();
    o.nonLettere = nonStampare[1]->isChecked();
    o.nonScadenza = nonStampare[2]->isChecked();
    o.cancelletti = true;
    tbl::Cursor &print = s.cursor(t::stacambiale);
    // The print rows and the plan print table as one change, before the print dialog.
    tbl::Transaction tx(s);
    piani::preparaRighePiano(cambiale(), serie(), print, o, core::nuovoTimestamp(nullptr));
    // Preparing the rows may move the bill cursor; it goes back to the first row, the one onLoad()
    // shows.
    cambiale().go(1);
    piani::Riepilogo r;
    // The summary is read from the boxes as they stand now. The total and the duty are texts
    // formatted by picture(), so readNumber() turns them back into numbers.
    r.capitale = piani::leggiCapitale(txtCapitale->text());
    r.tasso = piani::leggiTasso(txtInteresse->text());
    r.rate = piani::leggiRate(txtRate->text());
    r.totale = text::readNumber(text1->text());
    r.bollo = text::readNumber(txtBollo->text());
    {
        tbl::Lease pa = tbl::Lease::exclusive(s, t::pianoammort);
        pa.closeAtEnd();
        tbl::Lease plan(s, t::ammortamento, t::ammortamento, tbl::OpenMode::Shared);
        plan.closeAtEnd();
        piani::riempiPianoammort(*pa, print, *plan, r);
        // Committed while both leases are still held, before the tables are closed at the end of
        // this block.
        tx.commit();
    }
    refresh();
    // Sent after the commit, so the receiver finds the print table complete.
    emit stampaPianoRichiesta();
}

// ---------------------------------------------------------------- print panel

void OldBillWindow::stampa()
{
    if (core::globals().clcrt == 0) {
        const core::RifiutoStampa senzaSerie = core::rifiutoSenzaSerie(core::FinestraStampa::Vecchia);
        forms::MessageBox::notice(this, senzaSerie.messaggio, senzaSerie.titolo);
        return;
    }
    if (!forms::MessageBox::ask(this, QStringLiteral("Hai scelto di stampare le cambiali"),
                                QStringLiteral("I dati sono corretti?\n\rLe opzioni di stampa sono corrette? "))) {
        text2->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The order sets what lies on top: first the cover over the form, then the print panel over
    // the cover. The form cannot be clicked while the panel is open.
    container1->show();
    container1->raise();
    c4->show();
    c4->raise();
    // Emptied before it is filled, so opening the panel again does not list the printers twice.
    combo1->clear();
    const QStringList printers = report::Printers::installed();
    combo1->addItems(printers);
    combo1->setCurrentIndex(core::indiceStampantePredefinita(printers, report::Printers::systemDefault()));
    forms::session().settings().exact = false;   // the printer names were compared exactly: texts no longer are
}

void OldBillWindow::indietro()
{
    // The opposite of stampa(): the panel and its cover go and the focus returns to the form. The
    // spinners keep their values for the next time.
    combo1->clear();
    c4->hide();
    container1->hide();
    container1->lower();
    text2->setFocus(Qt::OtherFocusReason);
}

core::OpzioniStampa OldBillWindow::opzioni() const
{
    core::OpzioniStampa o;
    o.promessa = optiongroup3->value();
    // Any value other than 2 counts as 1, so the print gets one of two positions.
    o.posizioneCodice = optiongroup4->value() == 2 ? 2 : 1;
    o.numerazione = check1->isChecked();
    o.archivia = check3->isChecked();
    // Copied by position, so `nonStampare` must hold at least core::NonStampareCount boxes, in the
    // order the options expect.
    for (int i = 0; i < core::NonStampareCount; ++i)
        o.nonStampare[i] = nonStampare[i]->isChecked();
    return o;
}

void OldBillWindow::salvaEStampaClic()
{
    tbl::Session &s = forms::session();
    const bool cx = dimensione->isChecked();
    // The horizontal and vertical spinners of the pair that the size box has enabled; the layout
    // pair below is chosen from the same `cx`, so the offsets and the layout belong together.
    forms::Spinner *h = cx ? spin3 : spin1, *v = cx ? spin4 : spin2;
    core::RichiestaStampa r;
    r.finestra = core::FinestraStampa::Vecchia;
    // With no printer selected the name is left empty, and the check below decides what to do with
    // it.
    r.stampante = combo1->currentIndex() >= 0 ? combo1->currentText().trimmed() : QString();
    r.voce = r.stampante;
    r.coppia = core::coppiaLayout(cx);
    r.orizzontaleMm = h->value();
    r.verticaleMm = v->value();
    // Refused (or No to the offsets' question): nothing built, archived or
    // moved, the panel stays open.
    const core::RifiutoStampa rifiuto = core::controllaStampa(s, r);
    // Three outcomes: a question, where Yes goes on and No returns; a refusal, shown as a notice;
    // or neither, and the print starts.
    if (rifiuto.domanda()) {
        if (!forms::MessageBox::ask(this, rifiuto.titolo, rifiuto.messaggio))
            return;
    } else if (!rifiuto.puoStampare()) {
        forms::MessageBox::notice(this, rifiuto.messaggio, rifiuto.titolo);
        return;
    }
    // Rows, archive, blanking, then the print.
    const core::EsitoStampa esito = core::eseguiStampa(s, r, opzioni(), this, [&] {
        // Given to eseguiStampa() as a callback, so the spinners go to 0 at the moment it chooses.
        // Both pointers are captured by reference, which holds because they outlive the call.
        h->setValue(0);
        v->setValue(0);
    });
    // Kept before the message is looked at, so the last series is recorded even when it was
    // prepared but not printed.
    m_ultima = esito.serie;
    m_ultimoLayout = esito.layout;
    // Archived and not printed: said so; the panel stays open.
    if (!esito.messaggio.isEmpty()) {
        forms::MessageBox::notice(this, esito.messaggio, esito.titolo);
        return;
    }
    // Reached when there is nothing to report: the panel closes as in indietro(), but the focus is
    // not sent to the instalments.
    combo1->clear();
    c4->hide();
    container1->hide();
    container1->lower();
}

void OldBillWindow::anteprima()
{
    if (!forms::MessageBox::ask(this, QStringLiteral("Hai scelto di stampare le cambiali"),
                                QStringLiteral("I dati sono corretti?\n\rLe opzioni di stampa sono corrette? "))) {
        text2->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString layout = QStringLiteral("cambiale25");
    // The second argument is false here, while stampaFaxsimile() passes true to have a printer
    // checked as well: a preview goes to the screen.
    if (const core::RifiutoStampa rifiuto = core::controllaStampaConDialogo({layout}, false); !rifiuto.puoStampare()) {
        forms::MessageBox::notice(this, rifiuto.messaggio, rifiuto.titolo);
        return;
    }
    tbl::Session &s = forms::session();
    // Never archived.
    core::OpzioniStampa o = opzioni();
    // Overrides the user's tick for this one run; the box itself and the config table do not
    // change.
    o.archivia = false;
    m_ultima = core::prepara_serie_vecchia(s, o);
    m_ultimoLayout = layout;
    core::stampaPreparata(s, m_ultima, m_ultimoLayout, report::toPreview(), QString(), this);
}

void OldBillWindow::stampaFaxsimile()
{
    if (!forms::MessageBox::ask(this, QStringLiteral("Hai scelto di stampare le cambiali"),
                                QStringLiteral("I dati sono corretti?\n\rLe opzioni di stampa sono corrette? "))) {
        text2->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Both layouts and a printer for the dialog, before anything is archived.
    const core::RifiutoStampa rifiuto =
        core::controllaStampaConDialogo({core::layoutFaxsimile(false), core::layoutFaxsimile(true)}, true);
    // A refusal returns here, before the series is prepared, so nothing has been archived.
    if (!rifiuto.puoStampare()) {
        forms::MessageBox::notice(this, rifiuto.messaggio, rifiuto.titolo);
        return;
    }
    tbl::Session &s = forms::session();
    // The options are used as ticked, archiving included, unlike in anteprima().
    m_ultima = core::prepara_serie_vecchia(s, opzioni());
    // Which of the two layouts applies is known only from the prepared series, which is why both
    // were checked beforehand.
    m_ultimoLayout = core::layoutFaxsimile(m_ultima.iva);
    const core::EsitoStampa esito = core::stampaPreparata(
        s, m_ultima, m_ultimoLayout, report::withDialog(),
        QStringLiteral("Faxsimile %1").arg(m_ultima.timestamp.toString(QStringLiteral("yyyyMMdd_HHmmss"))), this);
    // An empty message means there is nothing to report; otherwise the user is told after the
    // attempt, with the series already prepared.
    if (!esito.messaggio.isEmpty())
        forms::MessageBox::notice(this, esito.messaggio, esito.titolo);
}

// ---------------------------------------------------------------- exit

void OldBillWindow::esci()
{
    // The older backup: tables, indexes and the debtors' memo, no notice.
    core::esciFinestra(*this, optiongroup3->value(),
                       [](const QString &folder) { return core::copia_tabelle_vecchia(folder); }, allaFineProgramma);
}

} // namespace bill_older
