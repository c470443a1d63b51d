// Every type written from one fixture and read back by readers that are not ours
// (xlrd, openpyxl, LibreOffice); the limits of the formats; failed writes.
#include "platform/sheet/sheet.h"

#include "platform/forms/testing.h"
#include "platform/forms/testing_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <zip.h>

#include <csignal>
#include <sys/resource.h>

CAMBIALI_TEST_APPLICATION("platform_sheet_tests");

namespace {

using namespace sheet;

const char *const kPython = "/usr/bin/python3";

struct Caso {
    std::vector<Colonna> colonne;
    std::vector<std::vector<Cella>> righe;
};

// Accented Italian text, a euro sign (outside Latin-1), markup characters, amounts,
// empty dates and cells, flags; one column whose title has no letter left.
Caso fixture()
{
    Caso c;
    c.colonne = {{QStringLiteral("Beneficiario"), Tipo::Testo}, {QStringLiteral("Scadenza"), Tipo::Data},
                 {QStringLiteral("Importo"), Tipo::Numero},     {QStringLiteral("Pres."), Tipo::Logico},
                 {QStringLiteral("%."), Tipo::Testo},           {QStringLiteral("Data Pres."), Tipo::Data},
                 {QStringLiteral("Città"), Tipo::Testo}};
    auto t = [](const char *s) { return Cella(QString::fromUtf8(s)); };
    c.righe = {
        {t("Niccolò Rossi & C. <S.p.A.>"), QDate(2012, 1, 31), 100.0, true, t("via"), QDate(2012, 2, 15), t("Forlì")},
        {t("Perché sì: già fatto"), QDate(2013, 12, 31), 250.5, false, t("x"), Cella{}, t("Cefalù")},
        {t("Società € 1.000"), QDate(1999, 3, 1), 1234567.89, true, t("y"), QDate(), Cella{}},
        {t("À è é ì ò ù ç"), QDate(2030, 6, 30), -49.5, false, Cella{}, Cella{}, t("Sant'Agata")},
        {Cella{}, Cella{}, 0.0, true, t("z"), QDate(2000, 2, 29), t("Àosta")},
    };
    return c;
}

Righe sorgente(const std::vector<std::vector<Cella>> &righe)
{
    auto i = std::make_shared<size_t>(0);
    return [&righe, i](std::vector<Cella> &riga) {
        if (*i >= righe.size())
            return false;
        riga = righe[(*i)++];
        return true;
    };
}

// What a reader must give back: the names' row, then the cells of the kept columns.
QJsonArray atteso(const Caso &c)
{
    QJsonArray righe;
    std::vector<size_t> tenute;
    QJsonArray nomi;
    for (size_t i = 0; i < c.colonne.size(); ++i)
        if (!nomeColonna(c.colonne[i].titolo).isEmpty()) {
            tenute.push_back(i);
            nomi.append(QJsonArray{QStringLiteral("T"), nomeColonna(c.colonne[i].titolo)});
        }
    righe.append(nomi);
    for (const auto &r : c.righe) {
        QJsonArray riga;
        for (size_t i : tenute) {
            const Cella &v = r[i];
            if (auto *s = std::get_if<QString>(&v); s && !s->isEmpty())
                riga.append(QJsonArray{QStringLiteral("T"), *s});
            else if (auto *d = std::get_if<double>(&v))
                riga.append(QJsonArray{QStringLiteral("N"), *d, QStringLiteral("0.00")});
            else if (auto *g = std::get_if<QDate>(&v); g && g->isValid())
                riga.append(QJsonArray{QStringLiteral("D"), g->toString(Qt::ISODate), QStringLiteral("dd/mm/yyyy")});
            else if (auto *b = std::get_if<bool>(&v))
                riga.append(QJsonArray{QStringLiteral("B"), *b});
            else
                riga.append(QJsonArray{QStringLiteral("E")});
        }
        while (!riga.isEmpty() && riga.last().toArray() == QJsonArray{QStringLiteral("E")})
            riga.removeLast();
        righe.append(riga);
    }
    return righe;
}

// What a spreadsheet program shows of the same cells: amounts with two decimals,
// dates dd/mm/yyyy, flags as TRUE/FALSE, texts as they are.
// LibreOffice keeps a flag read from an XLS file as the number 1 or 0 (xlrd, above,
// reads the same cells as booleans).
QJsonArray attesoTesto(const Caso &c, bool logiciNumerici = false)
{
    QJsonArray out;
    for (const QJsonValue &r : atteso(c)) {
        QJsonArray riga;
        for (const QJsonValue &v : r.toArray()) {
            const QJsonArray cella = v.toArray();
            const QString tipo = cella[0].toString();
            if (tipo == QLatin1String("T"))
                riga.append(cella[1]);
            else if (tipo == QLatin1String("N"))
                riga.append(QString::number(cella[1].toDouble(), 'f', 2));
            else if (tipo == QLatin1String("D"))
                riga.append(QDate::fromString(cella[1].toString(), Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy")));
            else if (tipo == QLatin1String("B"))
                riga.append(logiciNumerici ? QString::number(int(cella[1].toBool()))
                                           : cella[1].toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            else
                riga.append(QString());
        }
        out.append(riga);
    }
    return out;
}

// Number formats compared without regard to case (readers spell them either way).
QJsonArray normalizza(QJsonArray righe)
{
    for (qsizetype r = 0; r < righe.size(); ++r) {
        QJsonArray riga = righe[r].toArray();
        for (qsizetype c = 0; c < riga.size(); ++c) {
            QJsonArray cella = riga[c].toArray();
            if (cella.size() == 3)
                cella[2] = cella[2].toString().toLower();
            riga[c] = cella;
        }
        righe[r] = riga;
    }
    return righe;
}

bool haPython(const char *modulo)
{
    return QProcess::execute(QString::fromLatin1(kPython), {QStringLiteral("-c"), QStringLiteral("import %1").arg(QLatin1String(modulo))}) == 0;
}

QJsonObject leggi(const char *lettore, const QString &file)
{
    QProcess p;
    p.start(QString::fromLatin1(kPython),
            {QStringLiteral(CAMBIALI_SOURCE_DIR "/platform/sheet/testdata/leggi_foglio.py"), QString::fromLatin1(lettore), file});
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QString soffice() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

// LibreOffice reads each file and saves what it shows as CSV (UTF-8): a number or
// a date stored as text would not show in its format.
QStringList convertiConLibreOffice(const QStringList &files, const QString &cartella)
{
    QProcess p;
    QStringList args{QStringLiteral("-env:UserInstallation=file://") + cartella + QStringLiteral("/profilo"),
                     QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                     QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                     QStringLiteral("--outdir"), cartella + QStringLiteral("/lo")};
    args += files;
    p.start(soffice(), args);
    EXPECT_TRUE(p.waitForFinished(180000));
    QStringList out;
    for (const QString &f : files)
        out << cartella + QStringLiteral("/lo/") + QFileInfo(f).completeBaseName() + QStringLiteral(".csv");
    return out;
}

QByteArray leggiFile(const QString &f)
{
    QFile file(f);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray parteZip(const QString &file, const char *parte)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray dati;
    zip_stat_t st;
    if (zip_stat(z, parte, 0, &st) == 0)
        if (zip_file_t *f = zip_fopen(z, parte, 0)) {
            dati.resize(qsizetype(st.size));
            zip_fread(f, dati.data(), st.size);
            zip_fclose(f);
        }
    zip_discard(z);
    return dati;
}

const struct { Formato formato; const char *estensione; } kFormati[] = {
    {Formato::Xls, "xls"}, {Formato::Xlsx, "xlsx"}, {Formato::Xlsm, "xlsm"}, {Formato::Xlsb, "xlsb"}};

TEST(Nomi, ColonneTipiEProposta)
{
    const std::pair<const char *, const char *> colonne[] = {
        {"Data Pres.", "Data Pres"}, {"Cod. Banca", "Cod Banca"}, {"  Pres. ", "Pres"},
        {"Città", "Citt"},           {"%.", ""},                  {"Nr. 1 - à", "Nr 1"}};
    for (const auto &[titolo, nome] : colonne)
        EXPECT_EQ(nomeColonna(QString::fromUtf8(titolo)), QString::fromUtf8(nome)) << titolo;

    const std::pair<const char *, Formato> tipi[] = {{"a.xls", Formato::Xls},   {"a.XLSX", Formato::Xlsx},
                                                      {"b.xlsm", Formato::Xlsm}, {"c.d.xlsb", Formato::Xlsb},
                                                      {"senza", Formato::Xls},   {"x.xlsx.xls", Formato::Xls}};
    for (const auto &[nome, formato] : tipi)
        EXPECT_EQ(formatoDaNome(QString::fromLatin1(nome)), formato) << nome;

    EXPECT_EQ(nomeProposto(QStringLiteral("/prog/lavoro/"), QDateTime(QDate(2012, 1, 31), QTime(15, 45, 2))),
              QStringLiteral("/prog/lavoro/20120131_154502.xls"));
    EXPECT_EQ(nomeProposto(QStringLiteral("/prog"), QDateTime(QDate(2012, 12, 1), QTime(9, 5, 0))),
              QStringLiteral("/prog/20121201_090500.xls"));
}

TEST(Scrittura, OgniTipoRilettoDaLettoriIndipendenti)
{
    if (!haPython("xlrd") || !haPython("openpyxl"))
        GTEST_SKIP() << "python3-xlrd o python3-openpyxl non installati";
    QTemporaryDir dir;
    const Caso c = fixture();
    const QJsonArray righe = atteso(c);
    QStringList files;
    for (const auto &f : kFormati) {
        const QString file = dir.filePath(QStringLiteral("export_%1.%1").arg(QLatin1String(f.estensione)));
        const Esito e = scrivi(file, f.formato, QStringLiteral("Sheet1"), c.colonne, sorgente(c.righe), qint64(c.righe.size()));
        ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
        EXPECT_TRUE(e.messaggio.isEmpty());
        files << file;
        if (f.formato == Formato::Xlsb)
            continue;
        const QJsonObject letto = leggi(f.formato == Formato::Xls ? "xlrd" : "openpyxl", file);
        EXPECT_EQ(letto.value(QStringLiteral("foglio")).toString(), QStringLiteral("Sheet1")) << f.estensione;
        EXPECT_EQ(normalizza(letto.value(QStringLiteral("righe")).toArray()), righe)
            << f.estensione << "\n" << QJsonDocument(letto).toJson().toStdString();
    }
    EXPECT_TRUE(parteZip(files[2], "[Content_Types].xml").contains("application/vnd.ms-excel.sheet.macroEnabled.main+xml"));
    EXPECT_FALSE(parteZip(files[1], "[Content_Types].xml").contains("macroEnabled"));
    // Only the four files: no temporary or side file is left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);

    if (soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) non installato";
    const QStringList convertiti = convertiConLibreOffice(files, dir.path());
    const QJsonArray mostrate = attesoTesto(c);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QJsonObject letto = leggi("csv", convertiti[i]);
        EXPECT_EQ(letto.value(QStringLiteral("righe")).toArray(), i == 0 ? attesoTesto(c, true) : mostrate)
            << files[i].toStdString() << "\n" << QJsonDocument(letto).toJson().toStdString();
    }
}

// One column of numbers, `n` rows; counts how many rows were asked for.
Righe numeri(qint64 n, qint64 &chieste)
{
    return [n, &chieste](std::vector<Cella> &riga) {
        if (chieste >= n)
            return false;
        riga = {Cella(double(++chieste))};
        return true;
    };
}

void scriviVecchio(const QString &file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("vecchio");
}

TEST(Limiti, XlsOltre65535RigheRifiutato)
{
    const std::vector<Colonna> col{{QStringLiteral("Importo"), Tipo::Numero}};
    // Known count: refused before a row is asked for; unknown: refused on the row too many.
    for (qint64 conteggio : {qint64(65536), qint64(-1)}) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("grande.xls"));
        scriviVecchio(file);
        qint64 chieste = 0;
        const Esito e = scrivi(file, Formato::Xls, QStringLiteral("Sheet1"), col, numeri(65536, chieste), conteggio);
        EXPECT_FALSE(e.ok) << conteggio;
        EXPECT_TRUE(e.messaggio.contains(QStringLiteral("65.535"))) << e.messaggio.toStdString();
        EXPECT_EQ(chieste, conteggio < 0 ? 65536 : 0);
        EXPECT_EQ(leggiFile(file), QByteArray("vecchio"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("grande.xls")});
    }
    // 65,535 rows fit: the compound file then needs DIFAT sectors past its header's 109.
    if (!haPython("xlrd"))
        GTEST_SKIP() << "python3-xlrd non installato";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pieno.xls"));
    const std::vector<Colonna> tredici(13, Colonna{QStringLiteral("N"), Tipo::Numero});
    qint64 n = 0;
    const Esito e = scrivi(file, Formato::Xls, QStringLiteral("Sheet1"), tredici,
                           [&n](std::vector<Cella> &riga) {
                               if (n == 65535)
                                   return false;
                               ++n;
                               riga.assign(13, Cella(double(n) + 0.25));
                               return true;
                           },
                           65535);
    ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
    EXPECT_GT(QFileInfo(file).size(), 109 * 128 * 512);
    QProcess p;
    p.start(QString::fromLatin1(kPython),
            {QStringLiteral("-c"),
             QStringLiteral("import xlrd,sys; s=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0); "
                            "print(s.nrows, s.ncols, s.cell_value(65535,12), sum(s.col_values(5)[1:]))"),
             file});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
              QStringLiteral("65536 13 65535.25 %1").arg(65535.0 * 65536 / 2 + 65535 * 0.25, 0, 'f', 2));
}

TEST(Limiti, TestiLunghiTagliatiConUnaNota)
{
    if (!haPython("xlrd") || !haPython("openpyxl"))
        GTEST_SKIP() << "python3-xlrd o python3-openpyxl non installati";
    // Long distinct texts, some outside Latin-1: the XLS shared strings run over many
    // CONTINUE records, split inside strings of both widths.
    Caso c;
    c.colonne = {{QStringLiteral("Testo"), Tipo::Testo}};
    for (int i = 0; i < 40; ++i) {
        QString s = QString::number(i) + QString(9000 + 37 * i, QChar(u'a' + i % 26));
        if (i % 2)
            s += QStringLiteral("€ è");
        c.righe.push_back({Cella(s)});
    }
    const QString lungo = QStringLiteral("è") + QString(40000, QChar(u'x'));
    c.righe.push_back({Cella(lungo)});
    Caso tagliato = c;
    tagliato.righe.back() = {Cella(lungo.left(32767))};
    for (const auto &f : kFormati) {
        if (f.formato == Formato::Xlsb)
            continue;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lunghi.") + QLatin1String(f.estensione));
        const Esito e = scrivi(file, f.formato, QStringLiteral("Sheet1"), c.colonne, sorgente(c.righe), -1);
        ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
        EXPECT_TRUE(e.messaggio.contains(QStringLiteral("32.767"))) << e.messaggio.toStdString();
        EXPECT_TRUE(e.messaggio.contains(QStringLiteral("lunghi."))) << e.messaggio.toStdString();
        const QJsonObject letto = leggi(f.formato == Formato::Xls ? "xlrd" : "openpyxl", file);
        EXPECT_TRUE(letto.value(QStringLiteral("righe")).toArray() == atteso(tagliato)) << f.estensione;
    }
}

// Writes beyond this size fail as on a full disk (EFBIG; the signal ignored).
class DiscoPieno {
public:
    explicit DiscoPieno(rlim_t limite)
    {
        getrlimit(RLIMIT_FSIZE, &prima_);
        rlimit r = prima_;
        r.rlim_cur = limite;
        setrlimit(RLIMIT_FSIZE, &r);
        segnale_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~DiscoPieno()
    {
        setrlimit(RLIMIT_FSIZE, &prima_);
        std::signal(SIGXFSZ, segnale_);
    }

private:
    rlimit prima_{};
    void (*segnale_)(int) = nullptr;
};

TEST(Errori, ScritturaFallitaLasciaIlVecchioFile)
{
    const std::vector<Colonna> col{{QStringLiteral("Nome"), Tipo::Testo}, {QStringLiteral("Importo"), Tipo::Numero}};
    for (const auto &f : kFormati) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("export.") + QLatin1String(f.estensione));
        scriviVecchio(file);
        qint64 n = 0;
        Esito e;
        {
            DiscoPieno disco(16 * 1024);
            e = scrivi(file, f.formato, QStringLiteral("Sheet1"), col,
                       [&n](std::vector<Cella> &riga) {
                           if (n == 20000)
                               return false;
                           ++n;
                           riga = {Cella(QStringLiteral("Debitore n. %1").arg(n)), Cella(n * 1.5)};
                           return true;
                       },
                       20000);
        }
        EXPECT_FALSE(e.ok) << f.estensione;
        EXPECT_TRUE(e.messaggio.contains(QStringLiteral("export.") + QLatin1String(f.estensione)))
            << e.messaggio.toStdString();
        EXPECT_EQ(leggiFile(file), QByteArray("vecchio")) << f.estensione;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()})
            << f.estensione;
    }
    QTemporaryDir dir;
    const Esito e = scrivi(dir.filePath(QStringLiteral("manca/export.xlsx")), Formato::Xlsx, QStringLiteral("Sheet1"), col,
                           sorgente({}), 0);
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.messaggio.contains(QStringLiteral("manca"))) << e.messaggio.toStdString();
}

QFileDialog *dialogoAperto()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible() && d->objectName() == QLatin1String("esportaExcel"))
            return d;
    return nullptr;
}

TEST(Esporta, DialogoDomandaEApertura)
{
    const Caso c = fixture();
    struct Prova {
        const char *nome;           // typed into the dialog; nullptr = cancel
        forms::Answer risposta;     // to "Esportazione completata"
        bool apre;                  // what the desktop's opener answers
        int messaggi;
    };
    const Prova prove[] = {
        {"scelto.xlsx", forms::Answer::Yes, false, 2},
        {"scelto.xlsb", forms::Answer::Yes, true, 1},
        {"scelto.xls", forms::Answer::No, true, 1},
        {nullptr, forms::Answer::Yes, true, 0},
    };
    for (const Prova &p : prove) {
        QTemporaryDir dir;
        forms::testing::MessageScript boxes;
        boxes.answer(p.risposta);
        QStringList aperti;
        impostaApertura([&](const QString &f) { aperti << f; return p.apre; });
        QString proposto, titolo;
        QStringList filtri;
        bool visto = false;
        QTimer guida;
        QObject::connect(&guida, &QTimer::timeout, [&] {
            QFileDialog *d = dialogoAperto();
            if (!d || visto)
                return;
            visto = true;
            titolo = d->windowTitle();
            filtri = d->nameFilters();
            auto *e = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!e)
                return;
            proposto = QDir(d->directory()).filePath(e->text());
            if (p.nome) {
                e->setText(QString::fromLatin1(p.nome));  // as the user types it
                static_cast<QDialog *>(d)->accept();  // QFileDialog::accept, as the Save button
            } else {
                d->reject();
            }
        });
        guida.start(20);
        esportaExcel(nullptr, dir.path() + QStringLiteral("/"), c.colonne, sorgente(c.righe), qint64(c.righe.size()),
                     QDateTime(QDate(2012, 1, 31), QTime(15, 45, 2)));
        guida.stop();
        impostaApertura({});

        ASSERT_TRUE(visto);
        EXPECT_EQ(titolo, QStringLiteral("Esporta in Excel:"));
        EXPECT_EQ(filtri, (QStringList{QStringLiteral("XLS (*.xls)"), QStringLiteral("XLSX (*.xlsx)"),
                                       QStringLiteral("XLSM (*.xlsm)"), QStringLiteral("XLSB (*.xlsb)")}));
        EXPECT_EQ(QFileInfo(proposto).absoluteFilePath(), QFileInfo(dir.filePath(QStringLiteral("20120131_154502.xls"))).absoluteFilePath());
        ASSERT_EQ(boxes.count(), p.messaggi) << (p.nome ? p.nome : "annulla");
        if (!p.nome) {
            EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
            EXPECT_TRUE(aperti.isEmpty());
            continue;
        }
        const QString file = dir.filePath(QString::fromLatin1(p.nome));
        // The type follows the extension: zip packages, or a compound file for XLS.
        EXPECT_EQ(leggiFile(file).left(2), QByteArray(formatoDaNome(file) == Formato::Xls ? "\xD0\xCF" : "PK")) << p.nome;
        const forms::Message &q = boxes.messages().first();
        EXPECT_EQ(q.kind, forms::Message::Kind::Question);
        EXPECT_EQ(q.title, QStringLiteral("Esportazione completata"));
        EXPECT_EQ(q.text, QStringLiteral("Il file %1\nè stato creato.\nVuoi aprirlo adesso?").arg(QLatin1String(p.nome)));
        EXPECT_EQ(q.defaultAnswer, forms::Answer::Yes);
        EXPECT_EQ(q.icon, forms::MessageIcon::Question);
        EXPECT_EQ(aperti, p.risposta == forms::Answer::Yes ? QStringList{file} : QStringList{});
        if (p.messaggi == 2) {
            EXPECT_EQ(boxes.last().title, QStringLiteral("Errore"));
            EXPECT_EQ(boxes.last().text, QStringLiteral("Problemi con l'apertura del file"));
            EXPECT_EQ(boxes.last().icon, forms::MessageIcon::Information);
        }
    }
}

TEST(Esporta, ScritturaFallitaDettaInUnMessaggio)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vecchio.xls"));
    scriviVecchio(file);
    forms::testing::MessageScript boxes;
    QTimer guida;
    QObject::connect(&guida, &QTimer::timeout, [&] {
        if (QFileDialog *d = dialogoAperto()) {
            d->selectFile(file);
            static_cast<QDialog *>(d)->accept();
        }
    });
    guida.start(20);
    const std::vector<Colonna> col{{QStringLiteral("Importo"), Tipo::Numero}};
    qint64 chieste = 0;
    esportaExcel(nullptr, dir.path(), col, numeri(70000, chieste), 70000);
    guida.stop();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Attenzione"));
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("65.535")));
    EXPECT_EQ(leggiFile(file), QByteArray("vecchio"));
}

}  // namespace
