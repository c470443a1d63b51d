// The bill window: its containers and controls, and where they stand.
#include "bill/billwindow.h"

#include "core/scadenze.h"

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

const QString kBill = QStringLiteral("modulocambiale");
const QString kSeries = QStringLiteral("scadenze");
constexpr int kMenuBarHeight = 30;

QLabel *caption(QWidget *parent, const QString &text, bool right = true)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return l;
}

QLabel *heading(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// An edit box bound to a text field that looks like a one-line (or a few
// lines high) field: Enter and Tab move on, the text is cut at the width.
forms::EditBox *editField(QWidget *parent, const QString &name, const QString &field, int lines = 1)
{
    auto *e = new forms::EditBox(parent, name);
    e->bind(kBill, field);
    e->setMultiLineEntry(false);
    e->setLineWrapMode(lines > 1 ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QFontMetrics fm(e->font());
    e->setFixedHeight(fm.lineSpacing() * lines + 2 * int(e->document()->documentMargin())
                      + 2 * e->frameWidth() + 2);
    return e;
}

forms::TextBox *textField(QWidget *parent, const QString &name, const QString &field = QString())
{
    auto *t = new forms::TextBox(parent, name);
    if (!field.isEmpty())
        t->bind(kBill, field);
    return t;
}

// A width that shows `chars` average characters of the control's font.
int charsWide(const QWidget *w, int chars)
{
    return QFontMetrics(w->font()).averageCharWidth() * chars + 14;
}

QFrame *section(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

} // namespace

int BillWindow::maxBillCodeLength()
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
                    forms::Window::Options{true, true, true, false, true, false})
{
    buildMenuBar();
    buildC1();
    buildC2();
    buildC3();

    container1 = new forms::Container(this, QStringLiteral("Container1"));
    container1->setFrameShape(QFrame::StyledPanel);
    container1->setAutoFillBackground(true);
    container1->hide();
    c4 = new forms::Container(this, QStringLiteral("C4"));
    c4->setFrameShape(QFrame::StyledPanel);
    c4->setFrameShadow(QFrame::Raised);
    c4->setAutoFillBackground(true);
    c4->resize(520, 420);
    c4->hide();

    connectHandlers();
    setExitButton(command9);

    const QSize c1Size = c1->size();
    resize(c1Size.width() + 24, c1Size.height() + kMenuBarHeight + 20);
    setMinimumSize(size());
    placeContainers();
}

BillWindow::~BillWindow() = default;

void BillWindow::buildMenuBar()
{
    cm = new forms::Container(this, QStringLiteral("Cm"));
    cm->setAutoFillBackground(true);
    auto *lay = new QHBoxLayout(cm);
    lay->setContentsMargins(8, 2, 40, 2);
    lay->setSpacing(18);
    gestioneArchivi = new forms::Label(cm, QStringLiteral("Label1"), QStringLiteral("Gestione Archivi"));
    gestioneArchivi->setHoverHighlight(true, true);
    gestioneArchivi->setHandCursor(true);
    gestioneArchivi->setContentsMargins(6, 2, 6, 2);
    compilaDaArchivi = new forms::CheckBox(cm, QStringLiteral("Check1"), QStringLiteral("Compila da Archivi"));
    forms::setHoverHighlight(compilaDaArchivi, true, false);
    compilaDaArchivi->setCursor(Qt::PointingHandCursor);
    compilaDaArchivi->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(gestioneArchivi);
    lay->addWidget(compilaDaArchivi);
    lay->addStretch(1);
    cm->setFixedHeight(kMenuBarHeight);

    helpButton = new forms::Button(this, QStringLiteral("Command5"), QString(), forms::icon(QStringLiteral("help")),
                                   QStringLiteral("Guida"));
    helpButton->setHandCursor(true);
    helpButton->setFixedSize(kMenuBarHeight - 4, kMenuBarHeight - 4);
    helpButton->setFocusPolicy(Qt::NoFocus);
}

void BillWindow::buildC1()
{
    c1 = new forms::Container(this, QStringLiteral("C1"));
    auto *top = new QGridLayout(c1);
    top->setContentsMargins(8, 8, 8, 8);
    top->setHorizontalSpacing(10);
    top->setVerticalSpacing(8);

    // ---------------------------------------------------------- left column
    auto *left = new QVBoxLayout;
    left->setSpacing(6);

    // Amount and series.
    QFrame *amount = section(c1);
    auto *ga = new QGridLayout(amount);
    ga->setContentsMargins(8, 6, 8, 6);
    impCifre1 = textField(amount, QStringLiteral("IMP_CIFRE1"), QStringLiteral("imp_cifre"));
    impCifre1->setMask(QStringLiteral("99999999.99"));
    impCifre1->setZeroOnEntry(true);
    impCifre1->setFixedWidth(charsWide(impCifre1, 13));
    text3 = textField(amount, QStringLiteral("Text3"));
    text3->setKind(forms::ValueKind::Number);
    text3->setMask(QStringLiteral("999.99"));
    text3->setFixedWidth(charsWide(text3, 7));
    txtBollo = textField(amount, QStringLiteral("TxtBollo"));
    txtBollo->setKind(forms::ValueKind::Text);
    txtBollo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtBollo->setReadOnly(true);
    txtBollo->setFixedWidth(charsWide(txtBollo, 11));
    impLett1 = editField(amount, QStringLiteral("IMP_LETT1"), QStringLiteral("imp_lett"), 2);
    scadenza1 = textField(amount, QStringLiteral("SCADENZA1"), QStringLiteral("scadenza"));
    scadenza1->setKind(forms::ValueKind::Date);
    scadenza1->setFixedWidth(charsWide(scadenza1, 11));
    text2 = textField(amount, QStringLiteral("Text2"));
    text2->setKind(forms::ValueKind::Text);
    text2->setMaxLength(10);
    text2->setFixedWidth(charsWide(text2, 6));
    text4 = textField(amount, QStringLiteral("Text4"));
    text4->setKind(forms::ValueKind::Date);
    text4->setReadOnly(true);
    text4->setFixedWidth(charsWide(text4, 11));
    text1 = textField(amount, QStringLiteral("Text1"));
    text1->setKind(forms::ValueKind::Text);
    text1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text1->setReadOnly(true);
    text1->setFixedWidth(charsWide(text1, 17));

    ga->addWidget(caption(amount, QStringLiteral("Importo:")), 0, 0);
    ga->addWidget(impCifre1, 0, 1);
    ga->addWidget(caption(amount, QStringLiteral("x mille")), 0, 2);
    ga->addWidget(text3, 0, 3);
    ga->addWidget(caption(amount, QStringLiteral("Bollo:")), 0, 4);
    ga->addWidget(txtBollo, 0, 5);
    ga->addWidget(caption(amount, QStringLiteral("Importo lettere:")), 1, 0);
    ga->addWidget(impLett1, 1, 1, 1, 5);
    ga->addWidget(caption(amount, QStringLiteral("Prima Scadenza:")), 2, 0);
    ga->addWidget(scadenza1, 2, 1);
    ga->addWidget(caption(amount, QStringLiteral("N. Rate:")), 2, 2);
    ga->addWidget(text2, 2, 3);
    ga->addWidget(caption(amount, QStringLiteral("Ul. Scadenza:")), 2, 4);
    ga->addWidget(text4, 2, 5);
    ga->addWidget(caption(amount, QStringLiteral("Tolate:")), 3, 0);
    ga->addWidget(text1, 3, 1, 1, 2);
    ga->setColumnStretch(1, 1);
    left->addWidget(amount);

    // Beneficiary, issue, bill code.
    QFrame *benef = section(c1);
    auto *gb = new QGridLayout(benef);
    gb->setContentsMargins(8, 6, 8, 6);
    beneficiar1 = editField(benef, QStringLiteral("BENEFICIAR1"), QStringLiteral("beneficiar"));
    beneficiar1->setToolTip(QStringLiteral("Clic Dx per selezionare il Beneficiario"));
    text6 = textField(benef, QStringLiteral("Text6"), QStringLiteral("cod_bene"));
    text6->setReadOnly(true);
    text6->setEnabled(false);
    text6->setFixedWidth(charsWide(text6, 12));
    luogodata1 = editField(benef, QStringLiteral("LUOGODATA1"), QStringLiteral("luogodata"));
    domInd1 = editField(benef, QStringLiteral("DOM_IND1"), QStringLiteral("dom_ind"));
    domInd1->setMaxLength(maxBillCodeLength());
    gb->addWidget(caption(benef, QStringLiteral("Beneficiario:")), 0, 0);
    gb->addWidget(beneficiar1, 0, 1);
    gb->addWidget(caption(benef, QStringLiteral("Codice:")), 0, 2);
    gb->addWidget(text6, 0, 3);
    gb->addWidget(caption(benef, QStringLiteral("Luogo e data di emissione:")), 1, 0);
    gb->addWidget(luogodata1, 1, 1, 1, 3);
    gb->addWidget(caption(benef, QStringLiteral("Codice Cambiale:")), 2, 0);
    gb->addWidget(domInd1, 2, 1, 1, 3);
    gb->setColumnStretch(1, 1);
    left->addWidget(benef);

    // Debtor.
    QFrame *deb = section(c1);
    auto *gd = new QGridLayout(deb);
    gd->setContentsMargins(8, 6, 8, 6);
    debNome1 = editField(deb, QStringLiteral("DEB_NOME1"), QStringLiteral("deb_nome"));
    debNome1->setToolTip(QStringLiteral("Clic Dx per selezionare il Debitore"));
    debCf1 = textField(deb, QStringLiteral("DEB_CF1"), QStringLiteral("deb_cf"));
    debCf1->setMaxLength(40);
    debCf1->setUpperCase(true);
    txtPariva = textField(deb, QStringLiteral("txtPariva"), QStringLiteral("pariva"));
    txtPariva->setMaxLength(20);
    txtPariva->setFixedWidth(charsWide(txtPariva, 16));
    debInd1 = editField(deb, QStringLiteral("DEB_IND1"), QStringLiteral("deb_ind"));
    debCap1 = textField(deb, QStringLiteral("DEB_CAP1"), QStringLiteral("deb_cap"));
    debCap1->setMask(QStringLiteral("99999"));
    debCap1->setFixedWidth(charsWide(debCap1, 7));
    debCitta1 = editField(deb, QStringLiteral("DEB_CITTA1"), QStringLiteral("deb_citta"));
    debCitta1->setMaxLength(34);
    debProv1 = textField(deb, QStringLiteral("DEB_PROV1"), QStringLiteral("deb_prov"));
    debProv1->setMask(QStringLiteral("!!"));
    debProv1->setFixedWidth(charsWide(debProv1, 4));
    text8 = textField(deb, QStringLiteral("Text8"), QStringLiteral("cod_debi"));
    text8->setReadOnly(true);
    text8->setEnabled(false);
    text8->setFixedWidth(charsWide(text8, 12));
    gd->addWidget(heading(deb, QStringLiteral("DEBITORE:")), 0, 0, 1, 2);
    gd->addWidget(caption(deb, QStringLiteral("Codice Deb:")), 0, 4);
    gd->addWidget(text8, 0, 5);
    gd->addWidget(caption(deb, QStringLiteral("Nome:")), 1, 0);
    gd->addWidget(debNome1, 1, 1, 1, 5);
    gd->addWidget(caption(deb, QStringLiteral("CF / Data N.:")), 2, 0);
    gd->addWidget(debCf1, 2, 1, 1, 3);
    gd->addWidget(caption(deb, QStringLiteral("Partita IVA:")), 2, 4);
    gd->addWidget(txtPariva, 2, 5);
    gd->addWidget(caption(deb, QStringLiteral("Indirizzo:")), 3, 0);
    gd->addWidget(debInd1, 3, 1, 1, 5);
    gd->addWidget(caption(deb, QStringLiteral("CAP:")), 4, 0);
    gd->addWidget(debCap1, 4, 1);
    gd->addWidget(caption(deb, QStringLiteral("Città:")), 4, 2);
    gd->addWidget(debCitta1, 4, 3);
    gd->addWidget(caption(deb, QStringLiteral("Provincia:")), 4, 4);
    gd->addWidget(debProv1, 4, 5, Qt::AlignLeft);
    gd->setColumnStretch(3, 1);
    left->addWidget(deb);

    // Domicile bank.
    QFrame *dom = section(c1);
    auto *gm = new QGridLayout(dom);
    gm->setContentsMargins(8, 6, 8, 6);
    domNome1 = editField(dom, QStringLiteral("DOM_NOME1"), QStringLiteral("dom_nome"));
    domNome1->setMaxLength(35);
    domNome1->setToolTip(QStringLiteral("Clic Dx per selezionare il Domicilio"));
    txtAbi = textField(dom, QStringLiteral("txtAbi"), QStringLiteral("abi"));
    txtAbi->setMask(QStringLiteral("99999"));
    txtAbi->setFixedWidth(charsWide(txtAbi, 7));
    txtCab = textField(dom, QStringLiteral("txtCab"), QStringLiteral("cab"));
    txtCab->setMask(QStringLiteral("99999"));
    txtCab->setFixedWidth(charsWide(txtCab, 7));
    domCitta1 = editField(dom, QStringLiteral("DOM_CITTA1"), QStringLiteral("dom_citta"));
    domCap1 = textField(dom, QStringLiteral("DOM_CAP1"), QStringLiteral("dom_cap"));
    domCap1->setMask(QStringLiteral("99999"));
    domCap1->setFixedWidth(charsWide(domCap1, 7));
    txtRis002 = textField(dom, QStringLiteral("txtRis002"), QStringLiteral("ris002"));
    txtRis002->setMaxLength(30);
    domProv1 = textField(dom, QStringLiteral("DOM_PROV1"), QStringLiteral("dom_prov"));
    domProv1->setMaxLength(50);
    domProv1->setFixedWidth(charsWide(domProv1, 12));
    text7 = textField(dom, QStringLiteral("Text7"), QStringLiteral("cod_domi"));
    text7->setReadOnly(true);
    text7->setEnabled(false);
    text7->setFixedWidth(charsWide(text7, 12));
    gm->addWidget(heading(dom, QStringLiteral("DOMICILIAZIONE:")), 0, 0, 1, 2);
    gm->addWidget(caption(dom, QStringLiteral("Codice Dom:")), 0, 4);
    gm->addWidget(text7, 0, 5);
    gm->addWidget(caption(dom, QStringLiteral("Nome:")), 1, 0);
    gm->addWidget(domNome1, 1, 1, 1, 5);
    gm->addWidget(caption(dom, QStringLiteral("ABI:")), 2, 0);
    gm->addWidget(txtAbi, 2, 1);
    gm->addWidget(caption(dom, QStringLiteral("CAB:")), 2, 2);
    gm->addWidget(txtCab, 2, 3, Qt::AlignLeft);
    gm->addWidget(caption(dom, QStringLiteral("Indirizzo:")), 3, 0);
    gm->addWidget(domCitta1, 3, 1, 1, 5);
    gm->addWidget(caption(dom, QStringLiteral("CAP")), 4, 0);
    gm->addWidget(domCap1, 4, 1);
    gm->addWidget(caption(dom, QStringLiteral("Città")), 4, 2);
    gm->addWidget(txtRis002, 4, 3);
    gm->addWidget(caption(dom, QStringLiteral("Provincia")), 4, 4);
    gm->addWidget(domProv1, 4, 5, Qt::AlignLeft);
    gm->setColumnStretch(3, 1);
    left->addWidget(dom);
    left->addStretch(1);

    // --------------------------------------------------------- right column
    auto *right = new QVBoxLayout;
    right->setSpacing(6);

    QFrame *opts = section(c1);
    m_options = opts;
    auto *go = new QGridLayout(opts);
    go->setContentsMargins(6, 4, 6, 4);
    scadenzaOption = new forms::OptionGroup(opts, QStringLiteral("ScadenzaOption"));
    scadenzaOption->addOption(QStringLiteral("Scadenze Mensili"));
    scadenzaOption->addOption(QStringLiteral("Scadenze Bimestrali"));
    scadenzaOption->addOption(QStringLiteral("Scadenze Trimestrali"));
    scadenzaTipo = new forms::OptionGroup(opts, QStringLiteral("ScadenzaTipo"));
    scadenzaTipo->addOption(QStringLiteral("Scadenza Fine Mese"));
    scadenzaTipo->addOption(QStringLiteral("Scadenza 30/28"));
    scadenzaTipo->addOption(QStringLiteral("Altra Data di Scadenza"));
    optiongroup3 = new forms::OptionGroup(opts, QStringLiteral("Optiongroup3"));
    optiongroup3->addOption(QStringLiteral("Pagherò"));
    optiongroup3->addOption(QStringLiteral("Pagheremo"));
    optiongroup3->addOption(QStringLiteral("Pagherete"));
    optiongroup3->addOption(QStringLiteral("Pagherà"));
    optiongroup3->addOption(QStringLiteral("Nessuna scritta"));
    for (forms::OptionGroup *g : {scadenzaOption, scadenzaTipo, optiongroup3}) {
        g->setFrameShape(QFrame::StyledPanel);
        g->setValue(1);
    }
    go->addWidget(scadenzaOption, 0, 0, Qt::AlignTop);
    go->addWidget(scadenzaTipo, 0, 1, Qt::AlignTop);
    go->addWidget(optiongroup3, 0, 2, 2, 1, Qt::AlignTop);
    check2 = new forms::CheckBox(opts, QStringLiteral("Check2"), QStringLiteral("Modifica Manuale Importi e Scadenze"));
    go->addWidget(check2, 1, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    right->addWidget(opts);

    QFrame *prn = section(c1);
    auto *gp = new QGridLayout(prn);
    gp->setContentsMargins(6, 4, 6, 4);
    gp->setVerticalSpacing(3);
    command7 = new forms::Button(prn, QStringLiteral("Command7"), QStringLiteral("Calcola Rate"),
                                 forms::icon(QStringLiteral("confirm")));
    command5 = new forms::Button(prn, QStringLiteral("Command5"), QStringLiteral("Archivio Cambiali"),
                                 forms::icon(QStringLiteral("open")));
    checkNumerazione = new forms::CheckBox(prn, QStringLiteral("Check1"),
                                           QStringLiteral("Codice cambiale con numerazione  X/Y"));
    checkNumerazione->setToolTip(QStringLiteral("Stampa codice cambiale e numerazione  X/Y"));
    check3 = new forms::CheckBox(prn, QStringLiteral("Check3"), QStringLiteral("Archivia cambiali in stampa"));
    check3->setToolTip(QStringLiteral("Selezionare solo se si desidera archiviare le cambiali"));
    optiongroup4 = new forms::OptionGroup(prn, QStringLiteral("Optiongroup4"));
    optiongroup4->addOption(QStringLiteral("Stampa codice cambiale in basso"));
    optiongroup4->addOption(QStringLiteral("Stampa codice cambiale in alto"));
    optiongroup4->setValue(1);
    optiongroup4->layout()->setContentsMargins(0, 0, 0, 0);
    check5 = new forms::CheckBox(prn, QStringLiteral("Check5"), QStringLiteral("Inserisci simbolo prima dell'importo"));
    text5 = textField(prn, QStringLiteral("Text5"));
    text5->setKind(forms::ValueKind::Text);
    text5->setMask(QStringLiteral("XX"));
    text5->setFixedWidth(charsWide(text5, 4));
    auto *symbolRow = new QHBoxLayout;
    symbolRow->addWidget(check5);
    symbolRow->addWidget(text5);
    symbolRow->addStretch(1);
    gp->addWidget(command7, 0, 0);
    gp->addWidget(command5, 1, 0);
    gp->addWidget(checkNumerazione, 0, 1);
    gp->addWidget(check3, 1, 1);
    gp->addWidget(optiongroup4, 2, 0, 2, 1, Qt::AlignTop);
    gp->addLayout(symbolRow, 2, 1);
    gp->setColumnStretch(1, 1);
    right->addWidget(prn);

    grid1 = new forms::Grid(c1, QStringLiteral("Grid1"));
    grid1->setRecordSource(kSeries);
    grid1->addColumn(QStringLiteral("Num."), QStringLiteral("nr_mod"), 44);
    grid1->addColumn(QStringLiteral("Scadenza"), QStringLiteral("data_scad"), 84);
    grid1->addColumn(QStringLiteral("Importo"), QStringLiteral("importo"), 92, false, QStringLiteral("9,999,999.99"));
    grid1->addColumn(QStringLiteral("Importo - Lettere"), QStringLiteral("implett"), 420);
    grid1->setReadOnly(true);
    grid1->setCellSelection(false);
    grid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid1->setShowGrid(true);
    grid1->setMinimumSize(560, 190);
    grid1->horizontalHeader()->setStretchLastSection(true);
    right->addWidget(grid1, 1);

    planBox = section(c1);
    planBox->setObjectName(QStringLiteral("PianoAmmortamentoPanel"));
    auto *gpl = new QGridLayout(planBox);
    gpl->setContentsMargins(8, 4, 8, 4);
    txtCapitale = textField(planBox, QStringLiteral("TxtCapitale"));
    txtCapitale->setKind(forms::ValueKind::Text);
    txtInteresse = textField(planBox, QStringLiteral("TxtInteresse"));
    txtInteresse->setKind(forms::ValueKind::Text);
    txtRate = textField(planBox, QStringLiteral("TxtRate"));
    txtRate->setKind(forms::ValueKind::Text);
    for (forms::TextBox *t : {txtCapitale, txtInteresse, txtRate})
        t->setMaxLength(20);
    cmdInteressi = new forms::Button(planBox, QStringLiteral("CmdInteressi"), QStringLiteral("Calcola Piano"));
    cmdInteressi->setHandCursor(true);
    command4 = new forms::Button(planBox, QStringLiteral("Command4"), QStringLiteral("Stampa Piano "));
    command4->setHandCursor(true);
    command16 = new forms::Button(planBox, QStringLiteral("Command16"), QStringLiteral("Gestione Piani Ammort."));
    command16->setHandCursor(true);
    gpl->addWidget(heading(planBox, QStringLiteral("Calcolo piano di ammortamento")), 0, 0, 1, 6);
    gpl->addWidget(caption(planBox, QStringLiteral("Capitale")), 1, 0);
    gpl->addWidget(txtCapitale, 1, 1);
    gpl->addWidget(caption(planBox, QStringLiteral("Int. Annuo")), 1, 2);
    gpl->addWidget(txtInteresse, 1, 3);
    gpl->addWidget(caption(planBox, QStringLiteral("Nr. Rate")), 1, 4);
    gpl->addWidget(txtRate, 1, 5);
    auto *planButtons = new QHBoxLayout;
    planButtons->addWidget(cmdInteressi);
    planButtons->addWidget(command4);
    planButtons->addStretch(1);
    planButtons->addWidget(command16);
    gpl->addLayout(planButtons, 2, 0, 1, 6);
    right->addWidget(planBox);

    // ---------------------------------------------------------- buttons row
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    command1 = new forms::Button(c1, QStringLiteral("Command1"), QStringLiteral("Stampa"),
                                 forms::icon(QStringLiteral("print")));
    command13 = new forms::Button(c1, QStringLiteral("Command13"), QStringLiteral("Stampa Faxsimile"),
                                  forms::icon(QStringLiteral("print")),
                                  QStringLiteral("Stampa su A4 con immagine faxsimile della cambiale"));
    command6 = new forms::Button(c1, QStringLiteral("Command6"), QStringLiteral("Stampa Cambiale Retro"),
                                 forms::icon(QStringLiteral("print")));
    command3 = new forms::Button(c1, QStringLiteral("Command3"), QStringLiteral("Ricerche"),
                                 forms::icon(QStringLiteral("preview")));
    command3->setHandCursor(true);
    command11 = new forms::Button(c1, QStringLiteral("Command11"), QStringLiteral("Visualizza Opzioni di Stampa"));
    command12 = new forms::Button(c1, QStringLiteral("Command12"), QStringLiteral("Visualizza Opzioni Av./Firma"));
    command2 = new forms::Button(c1, QStringLiteral("Command2"), QStringLiteral("Reset Campi e Opzioni"));
    command9 = new forms::Button(c1, QStringLiteral("Command9"), QStringLiteral("Esci"),
                                 forms::icon(QStringLiteral("exit")));
    // The toggles are wide enough for both their captions.
    const QFontMetrics fm(command11->font());
    command11->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("Visualizza Opzioni di Stampa")) + 24);
    command12->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("Visualizza Opzioni Av./Firma")) + 24);
    for (forms::Button *b : {command1, command13, command6, command3, command11, command12, command2})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(command9);

    impCifreButton = new forms::Button(c1, QStringLiteral("ImpCifre"), QStringLiteral("ImpCifre"));
    impCifreButton->hide();
    pianoAmmortamentoButton = new forms::Button(c1, QStringLiteral("PianoAmmortamento"),
                                                QStringLiteral("Piano Ammortamento"));
    pianoAmmortamentoButton->hide();

    // Fields that only show a result are skipped by Tab.
    for (QWidget *shown : {static_cast<QWidget *>(txtBollo), static_cast<QWidget *>(text4),
                           static_cast<QWidget *>(text1)})
        shown->setFocusPolicy(Qt::ClickFocus);

    top->addLayout(left, 0, 0);
    top->addLayout(right, 0, 1);
    top->addLayout(buttons, 1, 0, 1, 2);
    top->setColumnStretch(0, 5);
    top->setColumnStretch(1, 6);

    c1->adjustSize();
    c1->setFixedSize(c1->sizeHint());
    c1->layout()->activate();
}

void BillWindow::buildC2()
{
    static const char *const captions[16] = {
        "Non stampare l'importo in cifre",
        "Non stampare l'importo in lettere",
        "Non stampare la data di scadenza",
        "Non stampare il nome debitore",
        "Non stampare il codice fiscale debitore",
        "Non stampare l'indirizzo debitore",
        "Non stampare la città debitore",
        "Non stampare CAP debitore",
        "Non stampare la provincia debitore",
        "Non stampare il nome della domiciliazione",
        "Non stampare ABI",
        "Non stampare CAB",
        "Non stampare la citta di domiciliazione",
        "Non stampare il CAP domiciliazione",
        "Non stampare la provincia domiciliazione",
        "Non stampare il beneficiario",
    };
    c2 = new forms::Container(this, QStringLiteral("C2"));
    c2->setFrameShape(QFrame::StyledPanel);
    c2->setFrameShadow(QFrame::Raised);
    c2->setAutoFillBackground(true);
    auto *g = new QGridLayout(c2);
    g->setContentsMargins(10, 8, 10, 8);
    g->setVerticalSpacing(2);
    g->setHorizontalSpacing(18);
    for (int i = 0; i < 16; ++i) {
        nonStampare[i] = new forms::CheckBox(c2, QStringLiteral("Check%1").arg(i + 1),
                                             QString::fromUtf8(captions[i]));
        g->addWidget(nonStampare[i], i % 8, i / 8);
    }
    c2->adjustSize();
    // As wide as the series grid it stands over.
    c2->setFixedSize(qMax(c2->sizeHint().width(), grid1->width()), c2->sizeHint().height());
    c2->hide();
}

void BillWindow::buildC3()
{
    c3 = new forms::Container(this, QStringLiteral("C3"));
    c3->setFrameShape(QFrame::StyledPanel);
    c3->setFrameShadow(QFrame::Raised);
    c3->setAutoFillBackground(true);
    auto *g = new QGridLayout(c3);
    g->setContentsMargins(10, 8, 10, 8);
    struct Row {
        forms::TextBox **name;
        forms::TextBox **cf;
        const char *nameObject, *cfObject, *nameField, *cfField, *nameCaption, *cfCaption;
    };
    const Row rows[4] = {
        {&txtAvallo1nc, &txtAvallo1cf, "txtAvallo1nc", "txtAvallo1cf", "avallo1nc", "avallo1cf",
         "Avallo 1 Nome e Cognome", "Avallo 1 C.F.:"},
        {&txtAvallo2nc, &txtAvallo2cf, "txtAvallo2nc", "txtAvallo2cf", "avallo2nc", "avallo2cf",
         "Avallo 2 Nome e Cognome", "Avallo 2 C.F.:"},
        {&txtFirma1nc, &txtFirma1cf, "txtFirma1nc", "txtFirma1cf", "firma1nc", "firma1cf",
         "Firma 1 Nome e Cognome", "Firma 1 C.F.:"},
        {&txtFirma2nc, &txtFirma2cf, "txtFirma2nc", "txtFirma2cf", "firma2nc", "firma2cf",
         "Firma 2 Nome e Cognome", "Firma 2 C.F.:"},
    };
    int r = 0;
    for (const Row &row : rows) {
        *row.name = textField(c3, QString::fromLatin1(row.nameObject), QString::fromLatin1(row.nameField));
        (*row.name)->setMaxLength(50);
        (*row.name)->setMinimumWidth(charsWide(*row.name, 36));
        *row.cf = textField(c3, QString::fromLatin1(row.cfObject), QString::fromLatin1(row.cfField));
        (*row.cf)->setMaxLength(20);
        (*row.cf)->setMinimumWidth(charsWide(*row.cf, 20));
        g->addWidget(caption(c3, QString::fromUtf8(row.nameCaption), false), r, 0);
        g->addWidget(caption(c3, QString::fromUtf8(row.cfCaption), false), r, 1);
        g->addWidget(*row.name, r + 1, 0);
        g->addWidget(*row.cf, r + 1, 1);
        r += 2;
    }
    c3->adjustSize();
    c3->setFixedSize(qMax(c3->sizeHint().width(), m_options->width()), c3->sizeHint().height());
    c3->hide();
}

tbl::Cursor &BillWindow::billCursor() const
{
    return forms::session().cursor(kBill);
}

tbl::Cursor &BillWindow::seriesCursor() const
{
    return forms::session().cursor(kSeries);
}

QList<QWidget *> BillWindow::registryFields() const
{
    return {beneficiar1, domNome1, txtAbi, txtCab, domCitta1, domCap1, txtRis002, domProv1,
            debNome1, debCf1, txtPariva, debInd1, debCitta1, debCap1, debProv1};
}

void BillWindow::placeContainers()
{
    const int w = width(), h = height();
    cm->setGeometry(0, 0, w, kMenuBarHeight);
    // The menu bar's picture, stretched over the strip; a plain gradient
    // where the program folder has none.
    QPalette pal = cm->palette();
    const QString picture = QDir::current().filePath(QStringLiteral("immagini/menubar.jpg"));
    QPixmap pix;
    if (QFile::exists(picture) && pix.load(picture)) {
        pal.setBrush(QPalette::Window, QBrush(pix.scaled(cm->size())));
    } else {
        QLinearGradient grad(0, 0, 0, kMenuBarHeight);
        grad.setColorAt(0, QColor(0xf4, 0xf6, 0xfa));
        grad.setColorAt(1, QColor(0xd3, 0xda, 0xe6));
        pal.setBrush(QPalette::Window, QBrush(grad));
    }
    cm->setPalette(pal);
    helpButton->move(w - helpButton->width() - 4, 2);
    helpButton->raise();

    const int areaTop = kMenuBarHeight;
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
    c3->setFixedWidth(qMax(c3->sizeHint().width(), m_options->width()));
    const QPoint gridAt = grid1->mapTo(c1, QPoint(0, 0));
    c2->move(c1->pos() + gridAt + QPoint(grid1->width() - c2->width(), 0));
    const QPoint optionsAt = m_options->mapTo(c1, QPoint(0, 0));
    c3->move(c1->pos() + optionsAt + QPoint(m_options->width() - c3->width(), 0));
}

void BillWindow::onActivate()
{
    placeContainers();
    forms::Window::onActivate();
}

void BillWindow::onResize()
{
    placeContainers();
    forms::Window::onResize();
}

} // namespace bill
