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

namespace bill {

namespace {

constexpr int kAltezzaBarraMenu = 30;

// An edit box bound to a text field of the bill that looks like a one-line
// (or a few lines high) field: Enter and Tab move on, the text is cut at
// the width.
void legaEditBox(forms::EditBox *e, const QString &field, int lines = 1)
{
    e->bind(core::tabelle::modulocambiale, field);
    e->setMultiLineEntry(false);
    const QFontMetrics fm(e->font());
    e->setFixedHeight(fm.lineSpacing() * lines + 2 * int(e->document()->documentMargin())
                      + 2 * e->frameWidth() + 2);
}

void legaTextBox(forms::TextBox *t, const QString &field)
{
    t->bind(core::tabelle::modulocambiale, field);
}

// A width that shows `chars` average characters of the control's font.
int larghezzaCaratteri(const QWidget *w, int chars)
{
    return QFontMetrics(w->font()).averageCharWidth() * chars + 14;
}

} // namespace

int BillWindow::lunghezzaMaxCodice()
{
    // " n/N" for the longest series: a blank, two numbers of up to
    // digits(kMaxRate) digits and the "/".
    const int digits = int(QString::number(core::kMaxRate).size());
    return 50 - (1 + digits + 1 + digits);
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
    namespace campi = core::campi;
    Ui::BillWindowC1 ui;
    ui.setupUi(c1);

    // Amount and series.
    impCifre1 = ui.IMP_CIFRE1;
    legaTextBox(impCifre1, campi::imp_cifre);
    impCifre1->setMask(QStringLiteral("99999999.99"));
    impCifre1->setAmount(true);
    impCifre1->setZeroOnEntry(true);
    impCifre1->setFixedWidth(larghezzaCaratteri(impCifre1, 13));
    text3 = ui.Text3;
    text3->setKind(forms::ValueKind::Number);
    text3->setMask(QStringLiteral("999.99"));
    text3->setFixedWidth(larghezzaCaratteri(text3, 7));
    txtBollo = ui.TxtBollo;
    txtBollo->setKind(forms::ValueKind::Text);
    txtBollo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtBollo->setFixedWidth(larghezzaCaratteri(txtBollo, 11));
    impLett1 = ui.IMP_LETT1;
    legaEditBox(impLett1, campi::imp_lett, 2);
    scadenza1 = ui.SCADENZA1;
    legaTextBox(scadenza1, campi::scadenza);
    scadenza1->setKind(forms::ValueKind::Date);
    scadenza1->setFixedWidth(larghezzaCaratteri(scadenza1, 11));
    text2 = ui.Text2;
    text2->setKind(forms::ValueKind::Text);
    text2->setMaxLength(10);
    text2->setFixedWidth(larghezzaCaratteri(text2, 6));
    text4 = ui.Text4;
    text4->setKind(forms::ValueKind::Date);
    text4->setFixedWidth(larghezzaCaratteri(text4, 11));
    text1 = ui.Text1;
    text1->setKind(forms::ValueKind::Text);
    text1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text1->setFixedWidth(larghezzaCaratteri(text1, 17));

    // Beneficiary, issue, bill code.
    beneficiar1 = ui.BENEFICIAR1;
    legaEditBox(beneficiar1, campi::beneficiar);
    text6 = ui.Text6;
    legaTextBox(text6, campi::cod_bene);
    text6->setFixedWidth(larghezzaCaratteri(text6, 12));
    luogodata1 = ui.LUOGODATA1;
    legaEditBox(luogodata1, campi::luogodata);
    domInd1 = ui.DOM_IND1;
    legaEditBox(domInd1, campi::dom_ind);
    domInd1->setMaxLength(lunghezzaMaxCodice());

    // Debtor.
    debNome1 = ui.DEB_NOME1;
    legaEditBox(debNome1, campi::deb_nome);
    debCf1 = ui.DEB_CF1;
    legaTextBox(debCf1, campi::deb_cf);
    debCf1->setMaxLength(40);
    debCf1->setUpperCase(true);
    txtPariva = ui.txtPariva;
    legaTextBox(txtPariva, campi::pariva);
    txtPariva->setMaxLength(20);
    txtPariva->setFixedWidth(larghezzaCaratteri(txtPariva, 16));
    debInd1 = ui.DEB_IND1;
    legaEditBox(debInd1, campi::deb_ind);
    debCap1 = ui.DEB_CAP1;
    legaTextBox(debCap1, campi::deb_cap);
    debCap1->setMask(QStringLiteral("99999"));
    debCap1->setFixedWidth(larghezzaCaratteri(debCap1, 7));
    debCitta1 = ui.DEB_CITTA1;
    legaEditBox(debCitta1, campi::deb_citta);
    debCitta1->setMaxLength(34);
    debProv1 = ui.DEB_PROV1;
    legaTextBox(debProv1, campi::deb_prov);
    debProv1->setMask(QStringLiteral("!!"));
    debProv1->setFixedWidth(larghezzaCaratteri(debProv1, 4));
    text8 = ui.Text8;
    legaTextBox(text8, campi::cod_debi);
    text8->setFixedWidth(larghezzaCaratteri(text8, 12));

    // Domicile bank.
    domNome1 = ui.DOM_NOME1;
    legaEditBox(domNome1, campi::dom_nome);
    domNome1->setMaxLength(35);
    txtAbi = ui.txtAbi;
    legaTextBox(txtAbi, campi::abi);
    txtAbi->setMask(QStringLiteral("99999"));
    txtAbi->setFixedWidth(larghezzaCaratteri(txtAbi, 7));
    txtCab = ui.txtCab;
    legaTextBox(txtCab, campi::cab);
    txtCab->setMask(QStringLiteral("99999"));
    txtCab->setFixedWidth(larghezzaCaratteri(txtCab, 7));
    domCitta1 = ui.DOM_CITTA1;
    legaEditBox(domCitta1, campi::dom_citta);
    domCap1 = ui.DOM_CAP1;
    legaTextBox(domCap1, campi::dom_cap);
    domCap1->setMask(QStringLiteral("99999"));
    domCap1->setFixedWidth(larghezzaCaratteri(domCap1, 7));
    txtRis002 = ui.txtRis002;
    legaTextBox(txtRis002, campi::ris002);
    txtRis002->setMaxLength(30);
    domProv1 = ui.DOM_PROV1;
    legaTextBox(domProv1, campi::dom_prov);
    domProv1->setMaxLength(50);
    domProv1->setFixedWidth(larghezzaCaratteri(domProv1, 12));
    text7 = ui.Text7;
    legaTextBox(text7, campi::cod_domi);
    text7->setFixedWidth(larghezzaCaratteri(text7, 12));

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
    text5->setKind(forms::ValueKind::Text);
    text5->setMask(QStringLiteral("XX"));
    text5->setFixedWidth(larghezzaCaratteri(text5, 4));

    // The series grid.
    grid1 = ui.Grid1;
    grid1->setRecordSource(core::tabelle::scadenze);
    grid1->addColumn(QStringLiteral("Num."), campi::nr_mod, 44);
    grid1->addColumn(QStringLiteral("Scadenza"), campi::data_scad, 84);
    grid1->addColumn(QStringLiteral("Importo"), campi::importo, 92, false, QStringLiteral("9,999,999.99"));
    grid1->setColumnAmount(2, true);
    grid1->addColumn(QStringLiteral("Importo - Lettere"), campi::implett, 420);
    grid1->setReadOnly(true);
    grid1->setCellSelection(false);
    grid1->horizontalHeader()->setStretchLastSection(true);

    // The plan panel.
    pannelloPiano = ui.PianoAmmortamentoPanel;
    txtCapitale = ui.TxtCapitale;
    txtInteresse = ui.TxtInteresse;
    txtRate = ui.TxtRate;
    for (forms::TextBox *t : {txtCapitale, txtInteresse, txtRate}) {
        t->setKind(forms::ValueKind::Text);
        t->setMaxLength(20);
    }
    // The capital is an amount, typed with thousands points, as large as
    // the plan's `capitale` holds.
    txtCapitale->setMask(QStringLiteral("999999999.99"));
    txtCapitale->setAmount(true);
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
    namespace campi = core::campi;
    Ui::BillWindowC3 ui;
    ui.setupUi(c3);
    struct Riga {
        forms::TextBox *&nome, *&cf;
        forms::TextBox *casellaNome, *casellaCf;
        const QString &campoNome, &campoCf;
    };
    const Riga righe[4] = {
        {txtAvallo1nc, txtAvallo1cf, ui.txtAvallo1nc, ui.txtAvallo1cf, campi::avallo1nc, campi::avallo1cf},
        {txtAvallo2nc, txtAvallo2cf, ui.txtAvallo2nc, ui.txtAvallo2cf, campi::avallo2nc, campi::avallo2cf},
        {txtFirma1nc, txtFirma1cf, ui.txtFirma1nc, ui.txtFirma1cf, campi::firma1nc, campi::firma1cf},
        {txtFirma2nc, txtFirma2cf, ui.txtFirma2nc, ui.txtFirma2cf, campi::firma2nc, campi::firma2cf},
    };
    for (const Riga &riga : righe) {
        riga.nome = riga.casellaNome;
        legaTextBox(riga.nome, riga.campoNome);
        riga.nome->setMaxLength(50);
        riga.nome->setMinimumWidth(larghezzaCaratteri(riga.nome, 36));
        riga.cf = riga.casellaCf;
        legaTextBox(riga.cf, riga.campoCf);
        riga.cf->setMaxLength(20);
        riga.cf->setMinimumWidth(larghezzaCaratteri(riga.cf, 20));
    }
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
