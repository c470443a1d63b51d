// Writing one sheet: choosing the columns, cutting over-long texts, and putting
// the file in place only once its writer has finished it.
#include "platform/sheet/sheet.h"

#include "platform/sheet/writers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QLocale>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace sheet {

using namespace detail;

Esito scrivi(const QString &file, Formato formato, const QString &foglio,
             const std::vector<Colonna> &colonne, const Righe &righe, qint64 conteggio)
{
    const QFileInfo info(file);
    const QString nome = info.fileName();
    if (formato == Formato::Xls && conteggio >= maxRigheXls)
        return {false, QStringLiteral("Il file %1 non è stato creato: un file XLS contiene al massimo "
                                      "65.535 righe di dati, qui ce ne sono %2.\n"
                                      "Scegliere il tipo XLSX, XLSM o XLSB.")
                           .arg(nome, QLocale(QLocale::Italian).toString(conteggio))};

    Tabella t;
    t.foglio = foglio;
    std::vector<size_t> tenute;
    for (size_t i = 0; i < colonne.size(); ++i) {
        const QString n = nomeColonna(colonne[i].titolo);
        if (n.isEmpty())
            continue;
        tenute.push_back(i);
        t.nomi << n;
        t.tipi.push_back(colonne[i].tipo);
    }
    qint64 tagliati = 0;
    std::vector<Cella> tutte;
    t.righe = [&](std::vector<Cella> &riga) {
        tutte.assign(colonne.size(), Cella{});
        if (!righe(tutte))
            return false;
        riga.resize(tenute.size());
        for (size_t i = 0; i < tenute.size(); ++i) {
            Cella &c = tutte[tenute[i]];
            if (auto *s = std::get_if<QString>(&c); s && s->size() > maxTesto) {
                s->truncate(maxTesto);
                ++tagliati;
            }
            riga[i] = std::move(c);
        }
        return true;
    };

    // The file appears under its name only when complete: an old file of that
    // name stays as it was until then, and a failed write leaves nothing behind.
    // A kill leaves the temporary names, which the next export into this
    // folder (or the start-up, for the program folder) removes.
    rimuoviEsportazioniInterrotte(info.absolutePath());
    const FileTemporanei temporanei(info.absolutePath());
    if (!temporanei.ok())
        return {false, QStringLiteral("Il file %1 non è stato creato: impossibile scrivere nella "
                                      "cartella %2 (%3).")
                           .arg(nome, QDir::toNativeSeparators(info.absolutePath()), temporanei.errore())};
    const QString temp = temporanei.file();
    try {
        switch (formato) {
        case Formato::Xls: scriviXls(temp, t); break;
        case Formato::Xlsx: scriviXlsx(temp, false, t); break;
        case Formato::Xlsm: scriviXlsx(temp, true, t); break;
        case Formato::Xlsb: scriviXlsb(temp, t); break;
        }
    } catch (const std::exception &e) {
        return {false, QStringLiteral("Il file %1 non è stato creato:\n%2").arg(nome, text::errorMessage(e))};
    }
    // The temporary file was private to us; the export gets the mode of any new file.
    const mode_t maschera = ::umask(0);
    ::umask(maschera);
    ::chmod(QFile::encodeName(temp).constData(), 0666 & ~maschera);
    // rename(2) replaces an existing file in one step.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        const QString motivo = QString::fromLocal8Bit(std::strerror(errno));
        return {false, QStringLiteral("Il file %1 non è stato creato: %2").arg(nome, motivo)};
    }
    Esito esito{true, {}};
    if (tagliati > 0)
        esito.messaggio = QStringLiteral("Nel file %1 %2 testi più lunghi di 32.767 caratteri sono stati "
                                         "troncati a 32.767 caratteri.")
                              .arg(nome, QString::number(tagliati));
    return esito;
}

}  // namespace sheet
