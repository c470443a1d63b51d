// Timer.
#include "platform/forms/controls.h"

#include "platform/forms/application.h"

namespace forms {

// ============================================================== Timer

Timer::Timer(QObject *parent, const QString &objectName, int intervalMs, Handler onTick) : QTimer(parent)
{
    setObjectName(objectName);
    setInterval(intervalMs);
    // Null when the parent is not a widget. The timer is the parent's child and goes with it. It
    // is not started here: the caller must call start().
    QWidget *w = qobject_cast<QWidget *>(parent);
    connect(this, &QTimer::timeout, this, [onTick = std::move(onTick), w] {
        if (onTick)
            guard(onTick, w);
    });
}

} // namespace forms
