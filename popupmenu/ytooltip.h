#pragma once
// A message box of its own for long messages: the title on its window, the
// message in a scrolled text under it, OK to close. Type "A" takes the
// message as single-byte (Windows-1252) text, type "W" as wide text (UTF-8
// here, right-to-left scripts laid out as they run).
#include <QByteArray>
#include <QDialog>
#include <QString>

class QLabel;

namespace odmenu {

class ytooltip : public QDialog {
    Q_OBJECT
public:
    ytooltip(const QString &type, const QByteArray &message, const QString &title,
             QWidget *parent = nullptr);
    // Style 1: modal, returns when the box closes; any other style shows it
    // and returns at once.
    void showbox(int style);
    QString message() const; // as shown

private:
    QLabel *m_text = nullptr;
};

} // namespace odmenu
