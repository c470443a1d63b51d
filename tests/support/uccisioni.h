#pragma once
// Real kills (SIGKILL) of a child process in the middle of a change to a
// program folder, and what the next start finds.
//
// The child is this test program run again with `--figlio NOME CARTELLA`: it
// runs the driver registered under NOME on the program folder CARTELLA (the
// real windows and core routines, as the program calls them), and around the
// change itself arms a counter of the calls that change a file of the folder
// (open for creating or truncating, write, pwrite, ftruncate, fsync,
// fdatasync, rename, unlink), interposed in front of the C library. Two ways
// to kill it:
//   - at a call: the child kills itself with SIGKILL just before the k-th
//     counted call, so the kill lands between two steps that reach the disk;
//   - at a time: the parent sends SIGKILL a given time after the child said
//     it is starting the change, wherever it is then.
// Unkilled, the child reports the calls the change made and its duration.
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace uccisioni {

// --- in the child

// A driver: makes ready what the change needs on the folder, then runs the
// change between arma() and disarma().
using Driver = std::function<void(const QString &cartella)>;
void registra(const char *nome, Driver);

// Around the change. arma() also tells the parent that the change starts.
void arma();
void disarma();

// Runs the child when the arguments ask for one; returns the exit code, or
// nothing when this is not a child.
std::optional<int> eseguiFiglio(int argc, char **argv);

// --- in the parent

struct Uccisione {
    long allaChiamata = -1;                      // kill before the k-th counted call (-1: not)
    std::chrono::microseconds dopo{-1};         // or this long after the start (-1: not)
    QString descrizione() const;
};

struct EsitoFiglio {
    bool ucciso = false;        // ended by SIGKILL
    bool finito = false;        // ran the change to its end and exited normally
    long chiamate = -1;         // counted calls of the change (when it finished)
    std::chrono::microseconds durata{0};
    QString errori;             // its standard error
};

// Runs the driver `nome` on `cartella` in a child, killed as `u` says.
EsitoFiglio eseguiFiglio(const QString &nome, const QString &cartella, const Uccisione &u);

// The kills of one scenario: `aChiamata` at distinct calls drawn in
// [0, chiamate), the first and the last among them, and `aTempo` at times
// drawn in [0, durata], from `seme`.
QList<Uccisione> scegli(unsigned seme, long chiamate, std::chrono::microseconds durata, int aChiamata, int aTempo);

// Copies the tree `da` into the new folder `a`.
bool copiaCartella(const QString &da, const QString &a);

// The real start-up on `cartella`, as the program runs it; failures (an
// error, a table restored from `copia`, a table left damaged) in the result,
// empty when it went well.
QString avvio(const QString &cartella);

// Runs `script` with the system's python3 (dbfread installed) and the
// arguments `args`; its standard output, or a failure.
struct Python {
    bool ok = false;
    QByteArray uscita;
    QString errore;
};
Python python(const QString &script, const QStringList &args);

} // namespace uccisioni
