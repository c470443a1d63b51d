// What applies to every control family.
#include "platform/forms/controls.h"

namespace forms {

void setReadOnly(QWidget *control, bool readOnly)
{
    // TextBox and EditBox derive from QLineEdit and QPlainTextEdit and hide the base's non-virtual
    // setReadOnly, so they are tested first; a cast to the Qt class would match them too and
    // bypass their own version.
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

// True means the handler was moved into the control, replacing any earlier one; a null control
// matches no cast and gives false.
bool onLostFocus(QWidget *control, Handler h)
{
    if (auto *t = qobject_cast<TextBox *>(control))
        t->onLostFocus(std::move(h));
    else if (auto *e = qobject_cast<EditBox *>(control))
        e->onLostFocus(std::move(h));
    else if (auto *c = qobject_cast<CheckBox *>(control))
        c->onLostFocus(std::move(h));
    else if (auto *s = qobject_cast<Spinner *>(control))
        s->onLostFocus(std::move(h));
    else
        return false;
    return true;
}

} // namespace forms
