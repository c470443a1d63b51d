#pragma once
// What the archive's writers share about a series: its key to the second,
// and the removal of its bills. Archiving a series (the bills and the
// header) and deleting one run in one transaction of the session, so a
// series is in the archive whole or not at all (core/printrun.cpp).
#include <QDateTime>

namespace tbl { class Cursor; }

namespace core {

// A series key (`codicecamb`) to the second: how series are told apart.
QDateTime alSecondo(const QDateTime &t);

// Marks deleted every bill of the series `codicecamb` in the open cursor of
// `archcambiali`, and commits; in one transaction (joined when the caller
// has one under way, as the deletion of a series with its header must).
void rimuoviCambialiSerie(tbl::Cursor &archcambiali, const QDateTime &codicecamb);

} // namespace core
