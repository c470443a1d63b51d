#pragma once
// ytest: the window that shows the message box ytooltip, with the sample
// message chosen by its option group ("ANSI": a fixed text; "UNICODE": the
// file arabic.txt of the current folder).
#include <QDialog>

namespace forms { class Button; class OptionGroup; }

namespace odmenu {

class ytest : public QDialog {
    Q_OBJECT
public:
    explicit ytest(QWidget *parent = nullptr);
    // "Command1": makes the box of the chosen kind and shows it modally.
    void command1();
    static const char *const ansimessage; // the fixed text of "ANSI"

private:
    forms::Button *m_command1 = nullptr;
    forms::OptionGroup *m_optiongroup1 = nullptr;
};

extern ytest *oform;

} // namespace odmenu
