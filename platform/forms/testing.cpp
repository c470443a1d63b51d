/*
 * Helpers that let tests drive windows, boxes and menus without a user. The two script classes
 * install a responder when built and remove it when destroyed, so only one of each kind should be
 * alive at a time.
 */
#include "platform/forms/testing.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWindow>
#include <QDeadlineTimer>
#include <QThread>

namespace forms::testing {

void closeAsWindowManager(QWidget &window)
{
    QWindow *handle = window.window()->windowHandle();
    // A window that was never shown has no native handle yet, so nothing is sent.
    if (!handle)
        return;
    QCloseEvent close;
    QCoreApplication::sendEvent(handle, &close);
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents alone can leave deleteLater objects waiting, so their deletion is forced
        // here for conditions that depend on it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}

MessageScript::MessageScript()
{
    MessageBox::setResponder([this](const Message &m) {
        m_messages.append(m);
        Answer a = m.defaultAnswer;
        // Every box uses up one queued answer, notices and errors included, although those return
        // Ok whatever it was.
        if (!m_answers.empty()) {
            a = m_answers.front();
            m_answers.pop_front();
        }
        if (m.kind != Message::Kind::Question)
            return Answer::Ok;
        return a == Answer::Yes ? Answer::Yes : Answer::No;
    });
}

MessageScript::~MessageScript()
{
    MessageBox::setResponder(nullptr);
}

int MessageScript::errorCount() const
{
    int n = 0;
    for (const Message &m : m_messages)
        if (m.kind == Message::Kind::Error)
            ++n;
    return n;
}

PopupScript::PopupScript()
{
    PopupMenu::setResponder([this](const PopupMenu::Request &r) {
        m_requests.append(r);
        if (m_choices.empty())
            return -1;
        const QString choice = m_choices.front();
        m_choices.pop_front();
        // A choice is matched by its exact item text; one that is not in the menu gives -1, like a
        // dismissed menu.
        return int(r.items.indexOf(choice));
    });
}

PopupScript::~PopupScript()
{
    PopupMenu::setResponder(nullptr);
}

} // namespace forms::testing
