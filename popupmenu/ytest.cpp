#include "popupmenu/ytest.h"

#include "popupmenu/ytooltip.h"

#include "platform/forms/controls.h"
#include "ui_ytest.h"

#include <QFile>

namespace odmenu {

ytest *oform = nullptr;

const char *const ytest::ansimessage =
    "2 parameters ytitle and ymessage to pass\r"
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit,\r"
    "sed do eiusmod tempor incididunt ut labore et dolore magna aliqua.\r"
    "Ut enim ad minim veniam, quis nostrud exercitation ullamco\r"
    "laboris nisi ut aliquip ex ea commodo consequat.\r"
    "Duis aute irure dolor in reprehenderit in voluptate velit\r"
    "esse cillum dolore eu fugiat nulla pariatur.\r"
    "Excepteur sint occaecat cupidatat non proident,\r"
    "sunt in culpa qui officia deserunt mollit anim id est laborum.\r"
    "Sed ut perspiciatis unde omnis iste natus error sit voluptatem\r"
    "accusantium doloremque laudantium, totam rem aperiam,\r"
    "eaque ipsa quae ab illo inventore veritatis et quasi architecto\r"
    "beatae vitae dicta sunt explicabo.\r"
    "Nemo enim ipsam voluptatem quia voluptas sit aspernatur aut odit aut fugit.\r"
    "\r"
    "END MESSAGE";

ytest::ytest(QWidget *parent) : QDialog(parent)
{
    Ui::Ytest ui;
    ui.setupUi(this);
    m_command1 = ui.Command1;
    m_optiongroup1 = ui.Optiongroup1;
    m_optiongroup1->setValue(1);
    m_command1->onClick([this] { command1(); });
}

void ytest::command1()
{
    const QString title = QStringLiteral("This is a custom Messagebox.");
    QString type;
    QByteArray message;
    if (m_optiongroup1->value() == 2) {
        type = QStringLiteral("W");
        QFile f(QStringLiteral("arabic.txt"));
        if (f.open(QIODevice::ReadOnly))
            message = f.readAll();
    } else {
        type = QStringLiteral("A");
        message = ansimessage;
    }
    ytooltip box(type, message, title, this);
    box.showbox(1);
}

} // namespace odmenu
