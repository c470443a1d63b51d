#pragma once
// "Esci" of both bill windows: the field being edited finished, `lavoro`
// and the default folder set to the current folder, the exit path with the
// window's backup, its failure shown, the window closed and, in run mode 1,
// the program ended (`allaFine`, default: leave the event loop).
//
// The window's own steps (finishing the field, the error box, the close)
// are the window kit's Window::leave; the rest is here, on the session the
// windows share (tbl::Session::current).
#include "core/avvio.h"

#include <functional>
#include <optional>

namespace core {

// The window being left, as the exit sees it: any window with the kit's
// leave(step) (forms::Window), taken by reference.
class FinestraInUscita {
public:
    using Passo = std::function<std::optional<QString>()>;   // the failure, nothing when all went well
    template <class Finestra>
    FinestraInUscita(Finestra &finestra)   // NOLINT: a window stands for itself
        : m_lascia([&finestra](const Passo &passo) { finestra.leave(passo); })
    {
    }
    void lascia(const Passo &passo) const { m_lascia(passo); }

private:
    std::function<void(const Passo &)> m_lascia;
};

EsitoUscita esciFinestra(const FinestraInUscita &finestra, int promessa,
                         const std::function<EsitoCopia(const QString &folder)> &backup,
                         const std::function<void()> &allaFine);

} // namespace core
