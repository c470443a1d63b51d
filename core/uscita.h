#pragma once
// "Esci" of both bill windows: the field being edited finished, `lavoro`
// and the default folder set to the current folder, the exit path with the
// window's backup, its failure shown, the window closed and, in run mode 1,
// the program ended (`allaFine`, default: leave the event loop).
#include "core/avvio.h"

#include <functional>

namespace forms { class Window; }

namespace core {

EsitoUscita esciFinestra(forms::Window &window, int promessa,
                         const std::function<EsitoCopia(const QString &folder)> &backup,
                         const std::function<void()> &allaFine);

} // namespace core
