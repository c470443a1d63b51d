/*
 * Shows the bills of one table in a read-only grid and lets the user total, search, print and
 * export them. Grid, detail boxes, totals and printing share one session cursor on `archcambiali`,
 * so changing its order, filter or position changes what the window shows. The constructor wires
 * the controls, and onLoad then opens or reuses the table before the grid extras are attached to
 * it. An activation leads to onGotFocus, which makes the totals again and puts the column widths
 * back. Printing first copies the rows to the work table `starchivio` and prints from there, while
 * the export reads `archcambiali` by record number.
 */
#include "archive/archextra.h"

#include "archive/cercadebitore.h"
#include "archive/esportaexcel.h"

#include "core/avvio.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "core/starchivio.h"
#include "platform/forms/application.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/messagebox.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/table/session.h"
#include "platform/text/picture.h"

#include "ui_archextra.h"

#include <QDir>

namespace archive {

namespace {

namespace tab = core::tabelle;
namespace cmp = core::campi;

const QString kLayout = QStringLiteral("stafiltr");
const QString kSuggerimento = QStringLiteral("Inserire il debitore...");
// Zero-based position in colonne(): it has to change with that list if a column is inserted before
// this one.
constexpr int kBancaIncasso = 4;   // "Banca Incasso", whose widening puts every width back

void corsivo(forms::TextBox *box, bool on)
{
    QFont f = box->font();
    f.setItalic(on);
    box->setFont(f);
}

} // namespace

// The position in this list is the column number used by the grid, by kBancaIncasso and by the
// resize handler. The list is built at the first call and lives until the program ends, so the
// returned reference stays valid.
const std::vector<ArchExtra::Colonna> &ArchExtra::colonne()
{
    static const std::vector<Colonna> c{
        {QStringLiteral("Beneficiario"), cmp::beneficiar, 160},
        {QStringLiteral("Scadenza"), cmp::scadenza, 75},
        {QStringLiteral("Importo"), cmp::imp_cifre, 62},
        {QStringLiteral("Debitore"), cmp::deb_nome, 160},
        {QStringLiteral("Banca Incasso"), cmp::bancainca, 160},
        {QStringLiteral("Data Pres."), cmp::datapresen, 74},
        {QStringLiteral("Pres."), cmp::presentato, 31},
        {QStringLiteral("Incas."), cmp::incasso, 34},
        {QStringLiteral("Prot."), cmp::protesto, 31},
        {QStringLiteral("Cod. Banca"), cmp::cod_domi, 110},
        {QStringLiteral("Data Emiss."), cmp::dataemis, 75},
        {QStringLiteral("Cod. Beneficiario"), cmp::cod_bene, 110},
        {QStringLiteral("Cod. Debitore"), cmp::cod_debi, 110},
    };
    return c;
}

ArchExtra::ArchExtra(QWidget *parent)
    : forms::Window(parent, QStringLiteral("archextra"), QStringLiteral("Ricerche"))
{
    // `ui` ends with the constructor, so the controls needed later are kept in members; the detail
    // boxes are used only here, through their binding.
    Ui::ArchExtra ui;
    ui.setupUi(this);
    grid = ui.Grid1;
    txtSomma = ui.txtSomma;
    txtNumero = ui.txtNumero;
    txtCerca = ui.txtCerca;
    command1 = ui.Command1;
    command2 = ui.Command2;
    command3 = ui.Command3;

    grid->setRecordSource(tab::archcambiali);
    for (const Colonna &c : colonne())
        grid->addColumn(c.titolo, c.campo, c.larghezza);
    grid->setReadOnly(true);
    grid->setFontSizes(9, 10);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setMinimumSize(900, 300);
    grid->setRowsResizable(true);
    grid->setTitlesResizable(true);

    const struct {
        forms::TextBox *box;
        const QString &campo;
        const char *maschera;
    } dettagli[] = {
        {ui.txtBeneficiario, cmp::beneficiar, nullptr}, {ui.txtScadenza, cmp::scadenza, nullptr},
        {ui.txtImporto, cmp::imp_cifre, nullptr},       {ui.txtDebitore, cmp::deb_nome, nullptr},
        {ui.txtIndirizzo, cmp::deb_ind, nullptr},       {ui.txtCap, cmp::deb_cap, "XXXXXX"},
        {ui.txtCitta, cmp::deb_citta, nullptr},         {ui.txtProvincia, cmp::deb_prov, "XXXXXXXX"},
        {ui.txtCodFisc, cmp::deb_cf, nullptr},          {ui.txtPartitaIva, cmp::pariva, nullptr},
        {ui.txtBanca, cmp::bancainca, nullptr},         {ui.txtDataStampa, cmp::codicecamb, nullptr},
    };
    for (const auto &d : dettagli) {
        d.box->bind(tab::archcambiali, d.campo);
        // A null mask means the box shows the field without one.
        if (d.maschera)
            d.box->setMask(QString::fromLatin1(d.maschera));
        d.box->setReadOnly(true);
    }
    for (forms::TextBox *t : {txtSomma, txtNumero}) {
        t->setReadOnly(true);
        t->setAlignment(Qt::AlignRight);
    }

    command1->setIcon(forms::icon(QStringLiteral("exit")));
    command2->setIcon(forms::icon(QStringLiteral("print")));
    command3->setIcon(forms::icon(QStringLiteral("preview")));
    command1->onClick([this] { chiudi(); });
    command2->onClick([this] { stampaDati(); });
    command3->onClick([this] { anteprima(); });
    setExitButton(command1);

    // Set before the change handler below is attached.
    suggerimento();
    txtCerca->onClick([this] {
        // Without the blocker, clear() would run a search on an empty text. A click also wipes a
        // name already typed.
        const QSignalBlocker block(txtCerca);
        txtCerca->clear();
        corsivo(txtCerca, false);
        m_suggerimento = false;
    });
    txtCerca->onChanged([this] { cercaDebitore(txtCerca->text()); });

    grid->onRowChanged([this] { refresh(); });
    grid->onClick([this] { refresh(); });
    grid->onColumnResized([this](int column) {
        if (column == kBancaIncasso)
            disponiColonne();
    });

    m_extra.setCaption(QStringLiteral("Ricerche"));
    // A window of the extras closing gives this window the focus back: its
    // activation runs again (totals over the rows now shown).
    connect(&m_extra, &forms::GridExtra::ownWindowClosed, this, [this] { forms::guard([this] { onGotFocus(); }, this); });
    // A sort, a filter or the search box of the extras made another row
    // current: the details show it.
    connect(&m_extra, &forms::GridExtra::currentRowMoved, this, [this] { refresh(); });
    m_extra.setExporter([this](const std::vector<forms::GridExportColumn> &c, const std::vector<int> &r) {
        esportaExcel(c, r);
    });
}

// The blocker keeps the prompt from being searched as a debtor's name when the change handler is
// attached.
void ArchExtra::suggerimento()
{
    const QSignalBlocker block(txtCerca);
    txtCerca->setText(kSuggerimento);
    corsivo(txtCerca, true);
    m_suggerimento = true;
}

// A cursor already open in the session is reused, so it may carry an order or a filter; both are
// cleared before the extras take the table's filter as their base.
void ArchExtra::onLoad()
{
    tbl::Session &s = forms::session();
    s.settings().deletedHidden = true;
    tbl::Cursor *a = s.find(tab::archcambiali);
    if (!a) {
        a = &core::apriTabella(s, tab::archcambiali, tab::archcambiali, tbl::OpenMode::Exclusive);
        a->setBuffering(tbl::Buffering::Table);
    }
    a->clearFilter();
    a->clearOrder();
    a->goTop();
    grid->refresh();
    // The base filter of the extras is the table's filter now: none.
    m_extra.setup(grid, QStringLiteral("archextra/Grid1"));
}

// Runs at an activation, after a window of the extras closes and after the preview. Column widths
// dragged by the user therefore last only until then.
void ArchExtra::onGotFocus()
{
    totali();
    disponiColonne();
}

// A column comes back at the width listed in colonne(), or wider if its title or widest value
// needs it: "Importo" is listed at 62, too narrow for 9999999,99.
void ArchExtra::disponiColonne()
{
    grid->setFontSizes(9, 10);
    grid->restoreColumnWidths();
    grid->refresh();
}

// Sum and count follow the cursor's filter: bills of 100,00, 250,50 and 49,50 give 400,00 and 3,
// and a filter on amounts above 50 gives 350,50 and 2. With no open cursor the boxes show zero.
void ArchExtra::totali()
{
    tbl::Cursor *a = forms::session().find(tab::archcambiali);
    text::Decimal somma(0);
    int numero = 0;
    if (a) {
        somma = a->sum(a->fieldIndex(cmp::imp_cifre));
        numero = a->count();
        // The first row becomes current, so calling totali() loses the row the user was on.
        a->goTop();
    }
    // The picture leaves room for eleven digits before the decimals; trimming drops the blanks
    // that fill the unused places.
    txtSomma->setText(text::formatPicture(somma, QStringLiteral("99,999,999,999.99")).trimmed());
    txtNumero->setText(QString::number(numero));
    grid->refresh();
    refresh();
}

QString ArchExtra::percorsoLayout() const
{
    return report::layoutFileName(core::globals().cartellaProgramma(), kLayout);
}

void ArchExtra::stampa(bool anteprima)
{
    tbl::Session &s = forms::session();
    tbl::Cursor &a = s.cursor(tab::archcambiali);
    // Leaves before the work table is touched.
    if (a.count(true) == 0) {
        forms::MessageBox::notice(this, QStringLiteral("Archivo Vuoto"), QStringLiteral("Attenzione"));
        return;
    }
    // Copies the rows in the grid's order and writes the grand total into each copied row. It
    // works through the grid's own cursor, hence the two refreshes that follow.
    core::riempiStarchivio(a);
    grid->refresh();
    refresh();
    tbl::Cursor &sta = s.cursor(tab::starchivio);
    report::RunOptions options;
    options.parent = this;
    // An output set through setUscitaStampa wins over both the preview and the printer dialog.
    const report::Output uscita = m_uscita ? m_uscita(anteprima)
                                  : anteprima ? report::toPreview()
                                              : report::withDialog();
    report::print(percorsoLayout(), sta, uscita, options);
    // The preview is a window of the program: closing it brings the focus
    // back here, which is an activation like any other (the totals again).
    if (anteprima)
        onGotFocus();
}

void ArchExtra::stampaDati() { stampa(false); }
void ArchExtra::anteprima() { stampa(true); }

// Runs at each change of the search box. "bi" finds "  bianchi anna" as well as "Bianchi Anna",
// and a text with no match leaves the cursor past the end and the details blank. The totals are
// not made again here, since totali() goes to the first row and would lose the debtor just found.
void ArchExtra::cercaDebitore(const QString &digitato)
{
    tbl::Session &s = forms::session();
    // The qualified name is needed because the method hides the free function. An empty text
    // counts as not performed and leaves order, filter and row alone.
    if (archive::cercaDebitore(s, tab::archcambiali, digitato) == EsitoRicerca::NonEseguita)
        return;
    // The order and filter the extras had set are gone: so are their marks.
    m_extra.forget();
    grid->refresh();
    refresh();
}

namespace {

// Must agree with cellaFoglio: a DateTime is written there as display text, so its column falls
// under Text here.
sheet::CellType tipoFoglio(forms::ValueKind kind)
{
    switch (kind) {
    case forms::ValueKind::Number: return sheet::CellType::Number;
    case forms::ValueKind::Date: return sheet::CellType::Date;
    case forms::ValueKind::Logical: return sheet::CellType::Logical;
    default: return sheet::CellType::Text;
    }
}

// A null number or an invalid date becomes an empty cell rather than a zero or a false date.
// Amounts turn into doubles, so 49,50 is stored as 49.5.
sheet::Cell cellaFoglio(const text::Value &v, forms::ValueKind kind)
{
    switch (kind) {
    case forms::ValueKind::Number:
        return v.isNull() ? sheet::Cell{} : sheet::Cell{v.toDecimal().toDouble()};
    case forms::ValueKind::Date:
        return v.toDate().isValid() ? sheet::Cell{v.toDate()} : sheet::Cell{};
    case forms::ValueKind::Logical:
        return sheet::Cell{v.toBool()};
    case forms::ValueKind::DateTime:
        return sheet::Cell{forms::displayText(v, kind)};
    default:
        // As stored: a text read from a field has no trailing blanks, and
        // its leading ones are part of it.
        return sheet::Cell{v.toText()};
    }
}

} // namespace

// `righe` holds record numbers in the order they are to be written, and `colonne` is the caller's
// list of columns, not the static method of that name.
void ArchExtra::esportaExcel(const std::vector<forms::GridExportColumn> &colonne, const std::vector<int> &righe)
{
    tbl::Cursor &a = forms::session().cursor(tab::archcambiali);
    std::vector<sheet::Column> titoli;
    for (const forms::GridExportColumn &c : colonne)
        titoli.push_back({c.title, tipoFoglio(c.kind)});
    size_t prossima = 0;
    // Hands over one row per call and returns false once `righe` is used up. It captures locals by
    // reference, so it must not be kept beyond this call.
    const sheet::Rows leggi = [&](std::vector<sheet::Cell> &riga) {
        if (prossima >= righe.size())
            return false;
        const int recno = righe[prossima++];
        // The row buffer belongs to the caller and may still hold the previous row; cells are then
        // added in the order of `titoli`.
        riga.clear();
        for (const forms::GridExportColumn &c : colonne)
            riga.push_back(cellaFoglio(a.valueAt(recno, c.field), c.kind));
        return true;
    };
    // The time gives the proposed file name: 31 January 2012 at 15:45:02 becomes
    // 20120131_154502.xls.
    archive::esportaExcel(this, core::globals().cartellaProgramma(), titoli, leggi, qint64(righe.size()),
                          m_orologio ? m_orologio() : QDateTime::currentDateTime());
}

void ArchExtra::chiudi()
{
    tbl::Session &s = forms::session();
    if (s.isOpen(tab::archcambiali))
        s.close(tab::archcambiali);
    // The work table is open only if something was printed or previewed.
    if (s.isOpen(tab::starchivio))
        s.close(tab::starchivio);
    core::globals().abilitafrm = 1;
    closeWindow();
}

void ArchExtra::onUnload()
{
    // However the window went, the bill window must be given back.
    core::globals().abilitafrm = 1;
}

// exec() returns when the window is closed, so the window can live on the stack.
void apriRicerche(QWidget *parent)
{
    ArchExtra w(parent);
    w.exec();
}

} // namespace archive
