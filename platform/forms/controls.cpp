// What applies to every control family.
#include "platform/forms/controls.h"

namespace forms {

void setReadOnly(QWidget *control, bool readOnly)
{
    if (auto *t = qobject_cast<TextBox *>(control))
        t->setReadOnly(readOnly);
    else if (auto *e = qobject_cast<EditBox *>(control))
        e->setReadOnly(readOnly);
    else if (auto *l = qobject_cast<QLineEdit *>(control))
        l->setReadOnly(readOnly);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(control))
        p->setReadOnly(readOnly);
    else if (control)
        control->setEnabled(!readOnly);
}

} // namespace forms
