#pragma once
// Helpers for window tests: answer message boxes and popup menus without
// showing them, and record what was asked.
//
//   forms::testing::MessageScript boxes;          // installed until destroyed
//   boxes.answer(forms::Answer::Yes);             // the next question gets Yes
//   click(window.findChild<QPushButton *>("Command2"));
//   EXPECT_EQ(boxes.messages().size(), 1);
//   EXPECT_EQ(boxes.last().title, "Reset Campi");
//
// Unanswered boxes get their default button (No for questions).
#include "platform/forms/messagebox.h"
#include "platform/forms/popupmenu.h"

#include <QList>
#include <QWidget>
#include <QPoint>
#include <QStringList>
#include <deque>
#include <functional>

namespace forms::testing {

// The window manager's close of a window (the close box it draws, Alt+F4
// in it): a QCloseEvent delivered to the window's platform window from
// outside, as the platform hands the manager's request over. It returns at
// once: the window's exit handler runs from the event loop just after.
void closeAsWindowManager(QWidget &window);

// Processes events until `condition` holds or `timeoutMs` passed; returns
// the condition. (Use it with EXPECT_TRUE: Qt Test's QTRY_* macros do not
// report to GoogleTest.)
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 3000);

class MessageScript {
public:
    MessageScript();
    ~MessageScript();
    MessageScript(const MessageScript &) = delete;
    MessageScript &operator=(const MessageScript &) = delete;

    MessageScript &answer(Answer a) { m_answers.push_back(a); return *this; }
    const QList<Message> &messages() const { return m_messages; }
    const Message &last() const { return m_messages.back(); }
    int count() const { return int(m_messages.size()); }
    int errorCount() const;
    void clear() { m_messages.clear(); m_answers.clear(); }

private:
    std::deque<Answer> m_answers;
    QList<Message> m_messages;
};

class PopupScript {
public:
    PopupScript();
    ~PopupScript();
    PopupScript(const PopupScript &) = delete;
    PopupScript &operator=(const PopupScript &) = delete;

    // The next popup chooses the item with this text (-1 / "" dismisses).
    PopupScript &choose(const QString &itemText) { m_choices.push_back(itemText); return *this; }
    const QList<PopupMenu::Request> &requests() const { return m_requests; }

private:
    std::deque<QString> m_choices;
    QList<PopupMenu::Request> m_requests;
};

} // namespace forms::testing
