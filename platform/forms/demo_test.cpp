// A small demonstration window that uses every control of the kit, over
// tables of a temporary folder, grabbed to a PNG to look at
// (FORMS_DEMO_PNG, or forms_demo.png in the build folder).
#include "platform/forms/forms.h"
#include "platform/table/dbf.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace forms;
using text::Decimal;
using tbl::FieldDef;

namespace {

// A setting of the demonstration: `stato` of a record of its `config` table.
std::shared_ptr<const ValueBinding> setting(int recno)
{
    // The record number alone tells one setting from another. This window asks for records 1, 2, 4
    // and 13, so `config` needs at least 13 records, which is how many the test appends.
    return std::make_shared<RecordBinding>(QStringLiteral("config"), recno, QStringLiteral("stato"));
}

// The constructor builds all the controls and ties them to tables by name only, so the test
// registers the session and opens the three tables before it creates a window. Controls the test
// drives or reads directly are kept as members; the others are reached through their object names,
// which makes those names part of what the test checks.
class DemoWindow : public Window {
public:
    DemoWindow() : Window(nullptr, QStringLiteral("DEMO"), QStringLiteral("Cambiali - dimostrazione"),
                          Options{.modal = true, .topLevel = true, .maximizeButton = true})
    {
        resize(980, 640);
        auto *outer = new QVBoxLayout(this);
        // Zero margins let the strip reach the left, top and right edges of the window; only the
        // bottom keeps a gap of 6.
        outer->setContentsMargins(0, 0, 0, 6);

        // The menu bar strip with a hover label and a check box.
        auto *cm = new Container(this, QStringLiteral("Cm"));
        // The `#Cm` selector matches the container's object name, so the gradient paints the strip
        // alone and is not inherited by the label, check box and button inside it. Renaming the
        // container without changing the selector would lose the background.
        cm->setStyleSheet(QStringLiteral("#Cm { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f6fa, stop:1 #d5dcea); }"));
        auto *cmLayout = new QHBoxLayout(cm);
        cmLayout->setContentsMargins(8, 3, 8, 3);
        menuTitle = new Label(cm, QStringLiteral("Label1"), QStringLiteral("Gestione Archivi"));
        menuTitle->setHoverHighlight(true, true);
        menuTitle->setHandCursor(true);
        menuTitle->setMargin(3);
        auto *mode = new CheckBox(cm, QStringLiteral("Check1"), QStringLiteral("Compila da Archivi"));
        mode->bind(setting(13));
        setHoverHighlight(mode, true, false);
        auto *help = new Button(cm, QStringLiteral("Command5"), QString(), icon(QStringLiteral("help")),
                                QStringLiteral("Guida"));
        cmLayout->addWidget(menuTitle);
        cmLayout->addWidget(mode);
        // The stretch takes up the spare width, which keeps the title and check box at the left
        // and pushes the help button to the right edge.
        cmLayout->addStretch();
        cmLayout->addWidget(help);
        outer->addWidget(cm);

        auto *c1 = new Container(this, QStringLiteral("C1"));
        auto *grid = new QGridLayout(c1);
        grid->setContentsMargins(10, 6, 10, 6);
        // `row` is the grid line being filled and is raised after each band of controls. Columns
        // run from 0 to 5, so a control that spans several of them must leave room for what else
        // stands on the same line.
        int row = 0;
        // Captions get an empty object name, so a lookup by name never has to tell them apart from
        // the controls. The lambda captures by reference and is used only while the constructor
        // runs.
        auto label = [&](const QString &caption, int r, int c) {
            grid->addWidget(new Label(c1, QString(), caption), r, c);
        };

        label(QStringLiteral("Importo:"), row, 0);
        auto *amount = new TextBox(c1, QStringLiteral("IMP_CIFRE1"));
        // This form of `bind` gives a table and a field but no record number, unlike `setting()`,
        // which fixes the record.
        amount->bind(QStringLiteral("modulocambiale"), QStringLiteral("imp_cifre"));
        amount->setMask(QStringLiteral("99999999.99"));
        amount->setZeroOnEntry(true);
        grid->addWidget(amount, row, 1);
        label(QStringLiteral("Prima Scadenza:"), row, 2);
        auto *due = new TextBox(c1, QStringLiteral("SCADENZA1"));
        due->bind(QStringLiteral("modulocambiale"), QStringLiteral("scadenza"));
        grid->addWidget(due, row, 3);
        label(QStringLiteral("Tolate:"), row, 4);
        total = new TextBox(c1, QStringLiteral("Text1"));
        // The total is bound to no field that could supply a type, so its kind is set by hand, and
        // its value must come from the caller.
        total->setKind(ValueKind::Number);
        // The mask is written with commas for thousands and a point for decimals, but the text on
        // screen swaps them: the test sets 14814.00 and expects 14.814,00.
        total->setMask(QStringLiteral("9,999,999,999.99"));
        total->setReadOnly(true);
        grid->addWidget(total, row, 5);
        ++row;

        label(QStringLiteral("Importo lettere:"), row, 0);
        auto *words = new EditBox(c1, QStringLiteral("IMP_LETT1"));
        words->bind(QStringLiteral("modulocambiale"), QStringLiteral("imp_lett"));
        words->setFixedHeight(26);
        // The box covers columns 1 to 3, leaving column 4 for the next caption and column 5 for
        // its control.
        grid->addWidget(words, row, 1, 1, 3);
        label(QStringLiteral("x mille"), row, 4);
        auto *rate = new TextBox(c1, QStringLiteral("Text3"));
        rate->setKind(ValueKind::Number);
        rate->setMask(QStringLiteral("999.99"));
        rate->setValue(Decimal(12));
        grid->addWidget(rate, row, 5);
        ++row;

        label(QStringLiteral("Beneficiario:"), row, 0);
        auto *benef = new EditBox(c1, QStringLiteral("BENEFICIAR1"));
        benef->bind(QStringLiteral("modulocambiale"), QStringLiteral("beneficiar"));
        benef->setToolTip(QStringLiteral("Clic Dx per selezionare il Beneficiario"));
        benef->setFixedHeight(26);
        grid->addWidget(benef, row, 1, 1, 3);
        label(QStringLiteral("N. Rate:"), row, 4);
        auto *count = new TextBox(c1, QStringLiteral("Text2"));
        count->setText(QStringLiteral("12"));
        grid->addWidget(count, row, 5);
        ++row;

        label(QStringLiteral("CF / Data N.:"), row, 0);
        auto *cf = new TextBox(c1, QStringLiteral("DEB_CF1"));
        cf->bind(QStringLiteral("modulocambiale"), QStringLiteral("deb_cf"));
        cf->setUpperCase(true);
        grid->addWidget(cf, row, 1);
        label(QStringLiteral("CAP:"), row, 2);
        auto *cap = new TextBox(c1, QStringLiteral("DEB_CAP1"));
        cap->bind(QStringLiteral("modulocambiale"), QStringLiteral("deb_cap"));
        cap->setMask(QStringLiteral("99999"));
        grid->addWidget(cap, row, 3);
        label(QStringLiteral("Provincia:"), row, 4);
        auto *prov = new TextBox(c1, QStringLiteral("DEB_PROV1"));
        prov->bind(QStringLiteral("modulocambiale"), QStringLiteral("deb_prov"));
        prov->setMask(QStringLiteral("!!"));
        grid->addWidget(prov, row, 5);
        ++row;

        auto *period = new OptionGroup(c1, QStringLiteral("ScadenzaOption"));
        period->addOption(QStringLiteral("Scadenze Mensili"));
        period->addOption(QStringLiteral("Scadenze Bimestrali"));
        period->addOption(QStringLiteral("Scadenze Trimestrali"));
        // No table feeds this group, so its starting choice is set here, once the options exist.
        // The group beside it takes its choice from record 4 of `config` instead.
        period->setValue(1);
        period->setFrameShape(QFrame::StyledPanel);
        grid->addWidget(period, row, 0, 1, 2);
        auto *position = new OptionGroup(c1, QStringLiteral("Optiongroup4"));
        position->addOption(QStringLiteral("Stampa codice cambiale in basso"));
        position->addOption(QStringLiteral("Stampa codice cambiale in alto"));
        position->bind(setting(4));
        position->setFrameShape(QFrame::StyledPanel);
        grid->addWidget(position, row, 2, 1, 2);
        // The layout is created without a parent; `addLayout` below hands it over to the grid. The
        // check boxes already belong to `c1`, so the layout only places them.
        auto *options = new QVBoxLayout;
        // The check box in the strip is also named `Check1`. A search by that name from the window
        // returns just one of the two, so code that needs this one should search from `C1`.
        auto *numbering = new CheckBox(c1, QStringLiteral("Check1"), QStringLiteral("Codice cambiale con numerazione  X/Y"));
        numbering->bind(setting(1));
        numbering->setToolTip(QStringLiteral("Stampa codice cambiale e numerazione  X/Y"));
        auto *archiving = new CheckBox(c1, QStringLiteral("Check3"), QStringLiteral("Archivia cambiali in stampa"));
        archiving->bind(setting(2));
        auto *manual = new CheckBox(c1, QStringLiteral("Check2"), QStringLiteral("Modifica Manuale Importi e Scadenze"));
        options->addWidget(numbering);
        options->addWidget(archiving);
        options->addWidget(manual);
        grid->addLayout(options, row, 4, 1, 2);
        ++row;

        series = new Grid(c1, QStringLiteral("Grid1"));
        // The grid draws its lines from `scadenze`. The field names given to `addColumn` have to
        // match the schema the test creates for that table.
        series->setRecordSource(QStringLiteral("scadenze"));
        series->addColumn(QStringLiteral("Num."), QStringLiteral("nr_mod"), 45);
        series->addColumn(QStringLiteral("Scadenza"), QStringLiteral("data_scad"), 85);
        series->addColumn(QStringLiteral("Importo"), QStringLiteral("importo"), 90);
        series->addColumn(QStringLiteral("Importo - Lettere"), QStringLiteral("implett"), 300);
        series->addColumn(QStringLiteral("Inc."), QStringLiteral("incasso"), 40);
        series->setFontSizes(9, 10);
        series->setMinimumHeight(180);
        grid->addWidget(series, row, 0, 1, 4);

        auto *side = new QVBoxLayout;
        auto *search = new SearchBox(c1, QStringLiteral("Text9"));
        side->addWidget(new Label(c1, QString(), QStringLiteral("Cerca Debitore:")));
        side->addWidget(search);
        side->addWidget(new Label(c1, QString(), QStringLiteral("Stampa Distinta Esistente")));
        auto *model = new ComboBox(c1, QStringLiteral("Combo1"));
        model->addItems({QStringLiteral("Modello 1"), QStringLiteral("Modello 2"), QStringLiteral("Modello 3")});
        side->addWidget(model);
        auto *yearRow = new QHBoxLayout;
        yearRow->addWidget(new Label(c1, QString(), QStringLiteral("Mese")));
        auto *month = new Spinner(c1, QStringLiteral("Mese"));
        month->setRanges(1, 12);
        month->setValue(3);
        yearRow->addWidget(month);
        yearRow->addWidget(new Label(c1, QString(), QStringLiteral("Anno")));
        auto *year = new Spinner(c1, QStringLiteral("Anno"));
        // Typing and the arrows have separate limits here: typed years end at 2200, while the
        // arrows may go on to 2300. The month above sets its range with a single call.
        year->setTypedRange(2010, 2200);
        year->setArrowRange(2010, 2300);
        year->setValue(2012);
        yearRow->addWidget(year);
        side->addLayout(yearRow);
        side->addStretch();
        grid->addLayout(side, row, 4, 1, 2);
        ++row;

        auto *buttons = new QHBoxLayout;
        auto *calc = new Button(c1, QStringLiteral("Command7"), QStringLiteral("Calcola Rate"), icon(QStringLiteral("confirm")));
        auto *print = new Button(c1, QStringLiteral("Command1"), QStringLiteral("Stampa"), icon(QStringLiteral("print")));
        auto *preview = new Button(c1, QStringLiteral("Command3"), QStringLiteral("Ricerche"), icon(QStringLiteral("preview")));
        auto *plans = new Button(c1, QStringLiteral("Command16"), QStringLiteral("Gestione Piani Ammort."), icon(QStringLiteral("calc")));
        auto *back = new Button(c1, QStringLiteral("Command2"), QStringLiteral("Indietro"), icon(QStringLiteral("back")));
        exitButton = new Button(c1, QStringLiteral("Command9"), QStringLiteral("Esci"), icon(QStringLiteral("exit")));
        // The order of this list is the order of the buttons from left to right. Only the exit
        // button gets a click handler; the others are there to be seen.
        for (Button *b : {calc, print, preview, plans, back, exitButton})
            buttons->addWidget(b);
        grid->addLayout(buttons, row, 0, 1, 6);
        outer->addWidget(c1);

        // The button is a descendant of the window, so the captured `this` remains valid for as
        // long as the button can be clicked.
        exitButton->onClick([this] { closeWindow(); });
        setExitButton(exitButton);
    }

    // These pointers do not own anything: each control has a parent inside the window and is
    // deleted with it.
    Label *menuTitle;
    TextBox *total;
    Grid *series;
    Button *exitButton;
};

} // namespace

TEST(Demo, EveryControlInOneWindow)
{
    // The folder is declared before the session so that it is destroyed after it, when nothing in
    // the session can still hold its files open.
    QTemporaryDir dir;
    tbl::Session session;
    session.settings().defaultFolder = dir.path();
    session.settings().defaultMode = tbl::OpenMode::Shared;
    // This registers the address of a local object, so it has to be cleared again before the test
    // returns.
    forms::setSession(&session);
    auto path = [&](const char *f) { return QDir(dir.path()).filePath(QString::fromLatin1(f)); };
    {
        // The three tables are created and filled in a scope of their own, so the objects that
        // wrote them are gone before the session opens the same files.
        auto bill = tbl::DbfFile::create(path("modulocambiale.dbf"),
                                         tbl::Schema{FieldDef::text("beneficiar", 50), FieldDef::date("scadenza"),
                                                     FieldDef::number("imp_cifre", 10, 2), FieldDef::text("imp_lett", 70),
                                                     FieldDef::text("deb_cf", 40), FieldDef::text("deb_cap", 6),
                                                     FieldDef::text("deb_prov", 8)});
        // 123450 units with 2 decimals make 1234.50, the same amount that the words field spells
        // out.
        bill->append({Value("CARTOLERIA ROSSI S.N.C."), Value(QDate(2012, 3, 31)), Value(Decimal::fromUnits(123450, 2)),
                      Value("MILLEDUECENTOTRENTAQUATTRO/50-----------"), Value("RSSMRA80A01H501U"), Value("20100"),
                      Value("MI")});
        auto config = tbl::DbfFile::create(path("config.dbf"), tbl::Schema{FieldDef::text("descriz", 40),
                                                                          FieldDef::number("stato", 1, 0)});
        // Records 1 and 2 get 1, record 4 gets 2 and the rest get 0. The two bound check boxes in
        // the body therefore read 1, the one in the strip reads 0, and the position group reads 2.
        for (int i = 1; i <= 13; ++i)
            config->append({Value(QString()), Value(Decimal(i == 1 || i == 2 || i == 4 ? (i == 4 ? 2 : 1) : 0))});
        auto series = tbl::DbfFile::create(path("scadenze.dbf"),
                                           tbl::Schema{FieldDef::number("nr_mod", 3, 0), FieldDef::date("data_scad"),
                                                       FieldDef::number("importo", 10, 2), FieldDef::text("implett", 70),
                                                       FieldDef::logical("incasso")});
        // Each date is counted from 31 March and not from the one before, so a short month does
        // not shift the later ones: i = 2 gives 30 April, i = 3 gives 31 May and i = 12 gives 28
        // February 2013. The first three instalments are marked true in `incasso`.
        for (int i = 1; i <= 12; ++i)
            series->append({Value(Decimal(i)), Value(QDate(2012, 3, 31).addMonths(i - 1)),
                            Value(Decimal::fromUnits(123450, 2)), Value("MILLEDUECENTOTRENTAQUATTRO/50-----------"),
                            Value(i <= 3)});
    }
    session.open(QStringLiteral("modulocambiale"));
    session.open(QStringLiteral("config"));
    tbl::Cursor &scadenze = session.open(QStringLiteral("scadenze"));

    {
        DemoWindow w;
        // Twelve instalments of 1234.50 make 14814.00, written here as 1481400 units with 2
        // decimals.
        w.total->setValue(Decimal::fromUnits(1481400, 2));
        // The cursor moves before the refresh so that the grid can pick up the new position.
        // Records count from 1 and grid rows from 0, hence the row 3 expected below.
        scadenze.go(4);
        w.refresh();
        ASSERT_TRUE(w.showWindow());
        // The picture is only worth taking once the window is really on screen, so the test waits
        // up to three seconds for that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 3000));
        // The menu title as the mouse finds it.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), w.menuTitle->mapToGlobal(QPointF(2, 2)));
        // `sendEvent` delivers the event at once; the event loop then runs so that pending
        // repaints are done before the grab.
        QApplication::sendEvent(w.menuTitle, &enter);
        QApplication::processEvents();

        // `EXPECT_NE` lets the loop go on after a failure, so one run reports every name that is
        // not found.
        for (const char *name : {"C1", "Cm", "IMP_CIFRE1", "SCADENZA1", "Text1", "IMP_LETT1", "Text3", "BENEFICIAR1",
                                 "Text2", "DEB_CF1", "DEB_CAP1", "DEB_PROV1", "ScadenzaOption", "Optiongroup4",
                                 "Check1", "Check3", "Check2", "Grid1", "Text9", "Combo1", "Mese", "Anno", "Command7",
                                 "Command1", "Command3", "Command16", "Command2", "Command9", "Label1", "Command5"})
            EXPECT_NE(w.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
        EXPECT_EQ(w.total->text(), QStringLiteral("14.814,00"));
        EXPECT_EQ(w.series->currentIndex().row(), 3);
        EXPECT_EQ(w.findChild<OptionGroup *>(QStringLiteral("Optiongroup4"))->value(), 2);

        const QImage shot = w.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        // An unset variable and an empty one both lead to the default file. `save` picks the image
        // format from the file suffix, so a path given here needs one that Qt can write.
        QString out = qEnvironmentVariable("FORMS_DEMO_PNG");
        if (out.isEmpty())
            out = QDir(QStringLiteral(CAMBIALI_BINARY_DIR)).filePath(QStringLiteral("forms_demo.png"));
        EXPECT_TRUE(shot.save(out)) << out.toStdString();
        // The click goes through the exit handler while the window still exists. The window is a
        // local object, destroyed at the end of this scope, before the session closes the tables
        // its controls are bound to.
        w.exitButton->click();
    }
    session.closeAll();
    forms::setSession(nullptr);
}
