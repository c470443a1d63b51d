#pragma once
// Message boxes and the transient notice.
//
// Questions are Yes/No boxes with No as the default button unless told
// otherwise; notices are OK boxes titled "Attenzione!" (or "Attenzione", or
// untitled: pass the title you need, "" for none). In every text a line feed
// followed by a carriage return (and any other CR/LF pair or lone CR) is one
// line break, so texts written as "line 1\n\rline 2" show two lines.
//
// Tests answer the boxes without showing them: install a Responder (see
// platform/forms/testing.h for a ready-made recorder).
#include <QString>
#include <functional>

class QWidget;

namespace forms {

enum class Answer { Ok, Yes, No };
enum class MessageIcon { None, Question, Information, Warning, Critical };

struct Message {
    enum class Kind { Question, Notice, Error };
    Kind kind = Kind::Notice;
    QString title;
    QString text;            // line breaks already made single '\n'
    MessageIcon icon = MessageIcon::None;
    Answer defaultAnswer = Answer::Ok;
};

class MessageBox {
public:
    // Yes/No question; true on Yes. The question icon unless told otherwise.
    static bool ask(QWidget *parent, const QString &title, const QString &text,
                    Answer defaultAnswer = Answer::No, MessageIcon icon = MessageIcon::Question);
    // OK notice.
    static void notice(QWidget *parent, const QString &text,
                       const QString &title = QStringLiteral("Attenzione!"),
                       MessageIcon icon = MessageIcon::None);
    // The error box of the error boundary: title "Errore", critical icon, OK.
    static void error(QWidget *parent, const QString &text);

    // "a\n\rb" -> "a\nb"; also CR LF and lone CR.
    static QString lineBreaks(const QString &text);

    // Shows any box (the three above end here).
    static Answer show(QWidget *parent, const Message &message);

    using Responder = std::function<Answer(const Message &)>;
    // While set, boxes are not shown: the responder answers them.
    static void setResponder(Responder responder);
    static bool hasResponder();
};

// A notice that does not wait for the user: a small frameless note that goes
// away by itself after `msec` (or at the next call), shown next to the
// control `near` it is about (under it), or inside the top right corner of
// the window `near` (or of the active window) under its title bar. Showing a
// notice replaces the previous one.
class Notice {
public:
    static void show(const QString &text, QWidget *near = nullptr, int msec = 3000);
    static void hide();
    static QString currentText();   // "" when no notice is showing
    static bool isShowing();
};

} // namespace forms
