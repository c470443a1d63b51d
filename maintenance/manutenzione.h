#pragma once
// The maintenance programs run by hand in the program folder while the
// application is not running: emptying the archive tables, importing a
// customer's copies of eight tables, refilling the due-date list from its
// source table. They work on the tables of one session, found in its
// default folder (the program folder), and report a failure as an exception
// with an Italian message (tbl::TableError or ErroreManutenzione); the
// command-line programs print it on standard error.
#include <QString>
#include <QStringList>
#include "platform/text/error.h"

namespace tbl { class Session; }

namespace maintenance {

class ErroreManutenzione : public text::Error {
public:
    using text::Error::Error;
};

// The tables `svuota_archivio` empties, in order.
QStringList tabelleArchivio();
// Closes every open table, then empties each table of tabelleArchivio(),
// opening it exclusively. Every table is opened first, so a missing or busy
// table stops the program before anything is emptied; they are emptied in
// one transaction, all or (after a failure or a kill) none. Leaves every
// table closed.
void svuota_archivio(tbl::Session &session);

// One table refilled from a copy of it.
struct Importazione {
    QString tabella;           // the table of the program folder
    QString copia;             // the table read (never written)
    bool noteSenzaSpazi = false;   // `varie` written without leading and trailing blanks
};

struct EsitoImportazione {
    bool ok = false;             // every table was imported (a failure throws)
    QString cartellaSicurezza;   // where the tables were saved before they were emptied
    QList<int> righe;            // rows written into each table, in order
};

// The eight tables `importadati_cliente` refills, in order, and their copies
// (the table's name followed by "_cliente").
QList<Importazione> importazioniCliente();

// Refills each table from its copy: every row of the copy, by record number
// from the first to the last (rows marked deleted included, arriving as
// ordinary rows), copied field by field by name (a field the copy lacks
// stays empty, one the table lacks is dropped), written without buffering.
//
// Nothing changes unless everything can be done: every copy and every table
// is opened (the tables exclusively) and every row of every copy is read and
// checked against its table's fields before any table is touched. Then the
// table files are copied into a new safety folder in the program folder
// ("importazione_AAAAMMGG_HHMMSS"), and only then emptied and refilled, all
// in one transaction: when writing fails, or the program is killed, every
// table is as it was before (the rollback, or the next open, puts it back)
// and the error says so. Closes every open table first and leaves every
// table closed.
EsitoImportazione importaTabelle(tbl::Session &session, const QList<Importazione> &importazioni);

// The eight tables from the customer's copies.
EsitoImportazione importadati_cliente(tbl::Session &session);
// The due-date list `stascadenze` from `stascadenzefon`.
EsitoImportazione importadati(tbl::Session &session);

} // namespace maintenance
