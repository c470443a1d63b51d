#include "popupmenu/ytooltip.h"

#include "platform/text/codepage.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace odmenu {

ytooltip::ytooltip(const QString &type, const QByteArray &message, const QString &title,
                   QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ytooltip"));
    setWindowTitle(title);
    const bool wide = type.compare(QLatin1String("W"), Qt::CaseInsensitive) == 0;
    QString text = wide ? QString::fromUtf8(message) : text::decode(message, 1252);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    auto *layout = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    m_text = new QLabel(text, scroll);
    m_text->setObjectName(QStringLiteral("ymessage"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setMargin(8);
    m_text->setAlignment(Qt::AlignTop | (wide && text.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    scroll->setWidget(m_text);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOk"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(440, 320);
}

void ytooltip::showbox(int style)
{
    if (style == 1) {
        setModal(true);
        exec();
    } else {
        show();
    }
}

QString ytooltip::message() const { return m_text->text(); }

} // namespace odmenu
