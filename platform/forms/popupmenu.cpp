/*
 * Runs a popup menu and reports the choice as an index. The three popup methods only work out a
 * position and a width, then meet in run, which asks the shared responder or executes the menu,
 * calls the chosen handler and returns the index.
 */
#include "platform/forms/popupmenu.h"

#include "platform/forms/application.h"

#include <QCursor>

namespace forms {

namespace {
PopupMenu::Responder &responder()
{
    static PopupMenu::Responder r;
    return r;
}
} // namespace

PopupMenu::PopupMenu(QWidget *parent, const QString &objectName) : QMenu(parent)
{
    if (!objectName.isEmpty())
        setObjectName(objectName);
}

// Both lists grow together, so an index in m_items finds its handler in m_handlers. An action
// added by other means is in neither and counts as no choice.
QAction *PopupMenu::addItem(const QString &text, std::function<void()> handler)
{
    QAction *a = addAction(text);
    m_items.append(a);
    m_handlers.append(std::move(handler));
    return a;
}

void PopupMenu::setFontPoints(int points, const QString &family)
{
    QFont f = font();
    if (!family.isEmpty())
        f.setFamily(family);
    f.setPointSize(points);
    setFont(f);
}

void PopupMenu::setResponder(Responder r)
{
    responder() = std::move(r);
}

QPoint PopupMenu::positionBelow(const QWidget *anchor)
{
    return anchor->mapToGlobal(QPoint(0, anchor->height()));
}

int PopupMenu::popupBelow(QWidget *anchor, bool asWideAsAnchor)
{
    return run(positionBelow(anchor), asWideAsAnchor ? anchor->width() : 0);
}

int PopupMenu::popupAtCursor()
{
    return run(QCursor::pos(), 0);
}

int PopupMenu::popupAt(const QPoint &globalPos)
{
    return run(globalPos, 0);
}

int PopupMenu::run(const QPoint &pos, int minimumWidth)
{
    int chosen = -1;
    if (responder()) {
        Request r;
        for (QAction *a : m_items)
            r.items << a->text();
        r.position = pos;
        r.minimumWidth = minimumWidth;
        chosen = responder()(r);
    } else {
        if (minimumWidth > 0)
            setMinimumWidth(minimumWidth);
        QAction *a = exec(pos);
        chosen = a ? int(m_items.indexOf(a)) : -1;
    }
    // The range check also covers an index made up by a responder. An item with an empty handler
    // runs nothing, but its index is still returned.
    if (chosen >= 0 && chosen < m_handlers.size() && m_handlers[chosen])
        guard(m_handlers[chosen], parentWidget());
    return chosen;
}

} // namespace forms
