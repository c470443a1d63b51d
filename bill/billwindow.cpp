// The bill window: its containers and controls (declared in billwindow*.ui),
// what is attached to them after setupUi, and where they stand.
#include "bill/billwindow.h"

#include "core/datamodel.h"
#include "core/scadenze.h"

#include "ui_billwindow.h"
#include "ui_billwindow_c1.h"
#include "ui_billwindow_c2.h"
#include "ui_billwindow_c3.h"
#include "ui_billwindow_cm.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPixmap>
#include <QTextDocument>
#include <QVBoxLayout>

#include <stdexcept>

namespace bill {

namespace {

constexpr int kAltezzaBarraMenu = 30;

// A width that shows `chars` average characters of the control's font.
int larghezzaCaratteri(const QWidget *w, int chars)
{
    return QFontMetrics(w->font()).averageCharWidth() * chars + 14;
}

using core::modulo::Campo;
using core::modulo::Casella;
using core::modulo::Valore;

constexpr int cifre(int n) { return n < 10 ? 1 : 1 + cifre(n / 10); }

// " n/N" for the longest series: a blank, two numbers of up to
// cifre(kMaxRate) digits and the "/", in the 50 characters of `dom_ind`.
constexpr int kLunghezzaMaxCodice = 50 - (1 + cifre(core::kMaxRate) + 1 + cifre(core::kMaxRate));

// The boxes of C1 that are this window's own.
constexpr Campo kCampiPropriC1[] = {
    {.controllo = "IMP_CIFRE1", .campo = &core::campi::imp_cifre, .maschera = "99999999.99", .importo = true,
     .azzeraEntrando = true, .larghezza = 13},
    // The stamp duty rate, per thousand.
    {.controllo = "Text3", .valore = Valore::Numero, .maschera = "999.99", .larghezza = 7},
    // `dom_ind` is the bill code here.
    {.controllo = "DOM_IND1", .campo = &core::campi::dom_ind, .casella = Casella::Righe,
     .lunghezza = kLunghezzaMaxCodice, .registra = true},
    // The bank's town, and the codes of what "Compila da Archivi" filled in.
    {.controllo = "txtRis002", .campo = &core::campi::ris002, .lunghezza = 30, .registra = true},
    {.controllo = "Text6", .campo = &core::campi::cod_bene, .larghezza = 12},
    {.controllo = "Text8", .campo = &core::campi::cod_debi, .larghezza = 12},
    {.controllo = "Text7", .campo = &core::campi::cod_domi, .larghezza = 12},
    // The currency symbol printed beside the amount.
    {.controllo = "Text5", .valore = Valore::Testo, .maschera = "XX", .larghezza = 4},
};

// A row's typing options, as the window kit takes them.
forms::TextFormat formato(const Campo &r)
{
    // By core::modulo::Valore (DalCampo's slot unused).
    static constexpr forms::ValueKind kGenere[] = {forms::ValueKind::Text, forms::ValueKind::Text,
                                                  forms::ValueKind::Number, forms::ValueKind::Date};
    return {.kind = r.valore == Valore::DalCampo ? std::nullopt : std::optional(kGenere[int(r.valore)]),
            .mask = QLatin1String(r.maschera),
            .maxLength = r.lunghezza,
            .upperCase = r.maiuscole,
            .amount = r.importo,
            .zeroOnEntry = r.azzeraEntrando,
            .alignRight = r.destra};
}

template <class T>
T *casella(const QWidget *contenitore, const Campo &r)
{
    T *box = contenitore->findChild<T *>(QLatin1String(r.controllo));
    if (!box)
        throw std::logic_error(std::string("Casella assente: ") + r.controllo);
    return box;
}

// Lays a binding table onto the boxes of `contenitore`. A text area looks
// like a one-line (or a few lines high) field: Enter and Tab move on, the
// text is cut at the width.
void legaCampi(const QWidget *contenitore, std::span<const Campo> righe)
{
    for (const Campo &r : righe) {
        if (r.casella == Casella::Righe) {
            forms::EditBox *e = casella<forms::EditBox>(contenitore, r);
            e->bind(core::tabelle::modulocambiale, *r.campo);
            e->setMultiLineEntry(false);
            const QFontMetrics fm(e->font());
            e->setFixedHeight(fm.lineSpacing() * r.righe + 2 * int(e->document()->documentMargin())
                              + 2 * e->frameWidth() + 2);
            if (r.lunghezza)
                e->setMaxLength(r.lunghezza);
            continue;
        }
        forms::TextBox *t = casella<forms::TextBox>(contenitore, r);
        if (r.campo)
            t->bind(core::tabelle::modulocambiale, *r.campo);
        t->setFormat(formato(r));
        const int larghezza = r.larghezza ? larghezzaCaratteri(t, r.larghezza) : 0;
        if (larghezza && r.minima)
            t->setMinimumWidth(larghezza);
        else if (larghezza)
            t->setFixedWidth(larghezza);
    }
}

} // namespace

int BillWindow::lunghezzaMaxCodice()
{
    return kLunghezzaMaxCodice;
}

std::span<const core::modulo::Campo> BillWindow::campiPropriC1()
{
    return kCampiPropriC1;
}

BillWindow::BillWindow(QWidget *parent)
    // "Esci" is the only way out: Escape does nothing. The window manager's
    // close cannot always be taken away on Linux desktops; it runs "Esci".
    : forms::Window(parent, QStringLiteral("MODULOCAMBIALE2"), QString(),
                    forms::Window::Options{.modal = true,
                                           .topLevel = true,
                                           .maximizeButton = true,
                                           .minimizeButton = false,
                                           .movable = true,
                                           .escapeExits = false})
{
    Ui::BillWindowFrame frame;
    frame.setupUi(this);
    cm = frame.Cm;
    pulsanteGuida = frame.Command5;
    c1 = frame.C1;
    c2 = frame.C2;
    c3 = frame.C3;
    container1 = frame.Container1;
    c4 = frame.C4;

    preparaBarraMenu();
    preparaC1();
    preparaC2();
    preparaC3();

    collegaGestori();
    setExitButton(command9);

    const QSize c1Size = c1->size();
    resize(c1Size.width() + 24, c1Size.height() + kAltezzaBarraMenu + 20);
    setMinimumSize(size());
    disponiContenitori();
}

BillWindow::~BillWindow() = default;

void BillWindow::preparaBarraMenu()
{
    Ui::BillWindowCm ui;
    ui.setupUi(cm);
    gestioneArchivi = ui.Label1;
    compilaDaArchivi = ui.Check1;

    gestioneArchivi->setHoverHighlight(true, true);
    gestioneArchivi->setHandCursor(true);
    gestioneArchivi->setContentsMargins(6, 2, 6, 2);
    forms::setHoverHighlight(compilaDaArchivi, true, false);
    compilaDaArchivi->setCursor(Qt::PointingHandCursor);
    cm->setFixedHeight(kAltezzaBarraMenu);

    pulsanteGuida->setIcon(forms::icon(QStringLiteral("help")));
    pulsanteGuida->setHandCursor(true);
    pulsanteGuida->setFixedSize(kAltezzaBarraMenu - 4, kAltezzaBarraMenu - 4);
}

void BillWindow::preparaC1()
{
    Ui::BillWindowC1 ui;
    ui.setupUi(c1);

    legaCampi(c1, core::modulo::kCampiC1);
    legaCampi(c1, kCampiPropriC1);
    // Amount and series.
    impCifre1 = ui.IMP_CIFRE1;
    text3 = ui.Text3;
    txtBollo = ui.TxtBollo;
    impLett1 = ui.IMP_LETT1;
    scadenza1 = ui.SCADENZA1;
    text2 = ui.Text2;
    text4 = ui.Text4;
    text1 = ui.Text1;
    // Beneficiary, issue, bill code.
    beneficiar1 = ui.BENEFICIAR1;
    text6 = ui.Text6;
    luogodata1 = ui.LUOGODATA1;
    domInd1 = ui.DOM_IND1;
    // Debtor.
    debNome1 = ui.DEB_NOME1;
    debCf1 = ui.DEB_CF1;
    txtPariva = ui.txtPariva;
    debInd1 = ui.DEB_IND1;
    debCap1 = ui.DEB_CAP1;
    debCitta1 = ui.DEB_CITTA1;
    debProv1 = ui.DEB_PROV1;
    text8 = ui.Text8;
    // Domicile bank.
    domNome1 = ui.DOM_NOME1;
    txtAbi = ui.txtAbi;
    txtCab = ui.txtCab;
    domCitta1 = ui.DOM_CITTA1;
    domCap1 = ui.DOM_CAP1;
    txtRis002 = ui.txtRis002;
    domProv1 = ui.DOM_PROV1;
    text7 = ui.Text7;

    // Series options.
    m_opzioniSerie = ui.frameOpzioni;
    scadenzaOption = ui.ScadenzaOption;
    scadenzaTipo = ui.ScadenzaTipo;
    optiongroup3 = ui.Optiongroup3;
    for (forms::OptionGroup *g : {scadenzaOption, scadenzaTipo, optiongroup3})
        g->setValue(1);
    check2 = ui.Check2;

    // Calculation and print options.
    command7 = ui.Command7;
    command7->setIcon(forms::icon(QStringLiteral("confirm")));
    command5 = ui.Command5;
    command5->setIcon(forms::icon(QStringLiteral("open")));
    checkNumerazione = ui.Check1;
    check3 = ui.Check3;
    optiongroup4 = ui.Optiongroup4;
    optiongroup4->setValue(1);
    optiongroup4->layout()->setContentsMargins(0, 0, 0, 0);
    check5 = ui.Check5;
    text5 = ui.Text5;

    // The series grid.
    grid1 = ui.Grid1;
    grid1->setRecordSource(core::tabelle::scadenze);
    for (const core::modulo::Colonna &c : core::modulo::kColonneSerie) {
        const int colonna = grid1->addColumn(QLatin1String(c.titolo), *c.campo, c.larghezza, false,
                                             QLatin1String(c.picture));
        if (c.importo)
            grid1->setColumnAmount(colonna, true);
    }
    grid1->setReadOnly(true);
    grid1->setCellSelection(false);
    grid1->horizontalHeader()->setStretchLastSection(true);

    // The plan panel.
    pannelloPiano = ui.PianoAmmortamentoPanel;
    txtCapitale = ui.TxtCapitale;
    txtInteresse = ui.TxtInteresse;
    txtRate = ui.TxtRate;
    cmdInteressi = ui.CmdInteressi;
    command4 = ui.Command4;
    command16 = ui.Command16;
    for (forms::Button *b : {cmdInteressi, command4, command16})
        b->setHandCursor(true);

    // The buttons row.
    command1 = ui.Command1;
    command13 = ui.Command13;
    command6 = ui.Command6;
    for (forms::Button *b : {command1, command13, command6})
        b->setIcon(forms::icon(QStringLiteral("print")));
    command3 = ui.Command3;
    command3->setIcon(forms::icon(QStringLiteral("preview")));
    command3->setHandCursor(true);
    command11 = ui.Command11;
    command12 = ui.Command12;
    command2 = ui.Command2;
    command9 = ui.Command9;
    command9->setIcon(forms::icon(QStringLiteral("exit")));
    // The toggles are wide enough for both their captions.
    const QFontMetrics fm(command11->font());
    command11->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("Visualizza Opzioni di Stampa")) + 24);
    command12->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("Visualizza Opzioni Av./Firma")) + 24);

    pulsanteImpCifre = ui.ImpCifre;
    pulsantePianoAmmortamento = ui.PianoAmmortamento;

    c1->adjustSize();
    c1->setFixedSize(c1->sizeHint());
    c1->layout()->activate();
}

void BillWindow::preparaC2()
{
    Ui::BillWindowC2 ui;
    ui.setupUi(c2);
    nonStampare = {ui.Check1, ui.Check2, ui.Check3, ui.Check4, ui.Check5, ui.Check6, ui.Check7, ui.Check8,
                   ui.Check9, ui.Check10, ui.Check11, ui.Check12, ui.Check13, ui.Check14, ui.Check15, ui.Check16};
    c2->adjustSize();
    // As wide as the series grid it stands over.
    c2->setFixedSize(qMax(c2->sizeHint().width(), grid1->width()), c2->sizeHint().height());
}

void BillWindow::preparaC3()
{
    Ui::BillWindowC3 ui;
    ui.setupUi(c3);
    legaCampi(c3, core::modulo::kCampiC3);
    txtAvallo1nc = ui.txtAvallo1nc;
    txtAvallo1cf = ui.txtAvallo1cf;
    txtAvallo2nc = ui.txtAvallo2nc;
    txtAvallo2cf = ui.txtAvallo2cf;
    txtFirma1nc = ui.txtFirma1nc;
    txtFirma1cf = ui.txtFirma1cf;
    txtFirma2nc = ui.txtFirma2nc;
    txtFirma2cf = ui.txtFirma2cf;
    c3->adjustSize();
    c3->setFixedSize(qMax(c3->sizeHint().width(), m_opzioniSerie->width()), c3->sizeHint().height());
}

tbl::Cursor &BillWindow::cursoreCambiale() const
{
    return forms::session().cursor(core::tabelle::modulocambiale);
}

tbl::Cursor &BillWindow::cursoreSerie() const
{
    return forms::session().cursor(core::tabelle::scadenze);
}

QList<QWidget *> BillWindow::campiDaArchivi() const
{
    return {beneficiar1, domNome1, txtAbi, txtCab, domCitta1, domCap1, txtRis002, domProv1,
            debNome1, debCf1, txtPariva, debInd1, debCitta1, debCap1, debProv1};
}

void BillWindow::disponiContenitori()
{
    const int w = width(), h = height();
    cm->setGeometry(0, 0, w, kAltezzaBarraMenu);
    // The menu bar's picture, stretched over the strip; a plain gradient
    // where the program folder has none.
    QPalette pal = cm->palette();
    const QString picture = QDir::current().filePath(QStringLiteral("immagini/menubar.jpg"));
    QPixmap pix;
    if (QFile::exists(picture) && pix.load(picture)) {
        pal.setBrush(QPalette::Window, QBrush(pix.scaled(cm->size())));
    } else {
        QLinearGradient grad(0, 0, 0, kAltezzaBarraMenu);
        grad.setColorAt(0, QColor(0xf4, 0xf6, 0xfa));
        grad.setColorAt(1, QColor(0xd3, 0xda, 0xe6));
        pal.setBrush(QPalette::Window, QBrush(grad));
    }
    cm->setPalette(pal);
    pulsanteGuida->move(w - pulsanteGuida->width() - 4, 2);
    pulsanteGuida->raise();

    const int areaTop = kAltezzaBarraMenu;
    const int areaH = h - areaTop;
    auto centred = [&](QWidget *x) {
        x->move(qMax(0, (w - x->width()) / 2), areaTop + qMax(0, (areaH - x->height()) / 2));
    };
    centred(c1);
    container1->setGeometry(c1->geometry());
    centred(c4);

    // The side panels keep their places relative to the window's centre (C1
    // is centred): C3 over the series options, C2 over the series grid, so
    // that both can be shown at once.
    c2->setFixedWidth(qMax(c2->sizeHint().width(), grid1->width()));
    c3->setFixedWidth(qMax(c3->sizeHint().width(), m_opzioniSerie->width()));
    const QPoint gridAt = grid1->mapTo(c1, QPoint(0, 0));
    c2->move(c1->pos() + gridAt + QPoint(grid1->width() - c2->width(), 0));
    const QPoint optionsAt = m_opzioniSerie->mapTo(c1, QPoint(0, 0));
    c3->move(c1->pos() + optionsAt + QPoint(m_opzioniSerie->width() - c3->width(), 0));
}

void BillWindow::onActivate()
{
    disponiContenitori();
    forms::Window::onActivate();
}

void BillWindow::onResize()
{
    disponiContenitori();
    forms::Window::onResize();
}

} // namespace bill
