#pragma once
// A popup (shortcut) menu: drops down just below a button or a label,
// left-aligned with it (optionally as wide as it), or at the mouse cursor.
// A choice closes it and runs the item's handler (inside the error
// boundary); a click elsewhere or Escape closes it and nothing happens.
//
// Tests choose without showing the menu: install a Responder, which gets the
// item texts and the position the menu would drop at and returns the index
// of the chosen item, or -1 for a dismissed menu (see platform/forms/testing.h).
#include <QMenu>
#include <functional>

namespace forms {

class PopupMenu : public QMenu {
    Q_OBJECT
public:
    PopupMenu(QWidget *parent, const QString &objectName = QString());

    QAction *addItem(const QString &text, std::function<void()> handler);
    void setFontPoints(int points, const QString &family = QString());

    // Shows the menu under `anchor` and waits for the choice; returns the
    // index of the chosen item or -1.
    int popupBelow(QWidget *anchor, bool asWideAsAnchor = false);
    int popupAtCursor();
    int popupAt(const QPoint &globalPos);

    // Where popupBelow drops the menu: the anchor's bottom-left corner.
    static QPoint positionBelow(const QWidget *anchor);

    struct Request {
        QStringList items;
        QPoint position;
        int minimumWidth = 0;
    };
    using Responder = std::function<int(const Request &)>;
    static void setResponder(Responder responder);

private:
    int run(const QPoint &pos, int minimumWidth);
    QList<std::function<void()>> m_handlers;
    QList<QAction *> m_items;
};

} // namespace forms
