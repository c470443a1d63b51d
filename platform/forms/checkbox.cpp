// CheckBox and OptionGroup: the controls that choose.
#include "platform/forms/controls.h"

#include "platform/forms/application.h"
#include "platform/forms/controls_support.h"
#include "platform/text/picture.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QRadioButton>

namespace forms {

using namespace detail;

// ============================================================== CheckBox

CheckBox::CheckBox(QWidget *parent, const QString &objectName, const QString &caption)
    : QCheckBox(caption, parent)
{
    setObjectName(objectName);
    // clicked arrives after the box has already flipped, and setChecked does not emit it, so
    // undoing a failed write below does not run this again. The click handler runs only once the
    // value is stored.
    connect(this, &QCheckBox::clicked, this, [this](bool on) {
        if (!guard([&] { write(on); }, this)) {
            setChecked(!on);
            return;
        }
        if (m_click)
            guard(m_click, this);
    });
}

CheckBox &CheckBox::bind(const QString &alias, const QString &field)
{
    // The last bind wins: write and refresh look at m_value first, so one left from an earlier
    // bind would hide the field. The box keeps its state until the next refresh.
    m_binding = Binding(alias, field);
    m_value.reset();
    return *this;
}

CheckBox &CheckBox::bind(std::shared_ptr<const ValueBinding> value)
{
    m_binding = {};
    m_value = std::move(value);
    return *this;
}

void CheckBox::write(bool on)
{
    if (m_value) {
        m_value->write(Value(text::Decimal(on ? 1 : 0)));
    } else if (m_binding.isBound()) {
        // While the alias is not open there is no definition, so the last branch is taken and its
        // write throws NotFound.
        const auto f = m_binding.fieldDef();
        if (f && kindOf(*f) == ValueKind::Number)
            m_binding.write(Value(text::Decimal(on ? 1 : 0)));
        else
            m_binding.write(Value(on));
    }
}

void CheckBox::setValue(bool on)
{
    // Stored first: if this throws, the box still shows its old state and the caller gets the
    // exception.
    write(on);
    setChecked(on);
}

void CheckBox::refresh()
{
    if (m_value) {
        // Checked only when the whole part is 1, so a stored 2 shows unchecked; a numeric field,
        // below, is checked at anything but zero.
        setChecked(int(m_value->read().toDecimal().wholePart()) == 1);
    } else if (m_binding.isBound()) {
        const Value v = m_binding.read();
        setChecked(v.isNumeric() ? !v.toDecimal().isZero() : v.toBool());
    }
}

void CheckBox::focusOutEvent(QFocusEvent *event)
{
    QCheckBox::focusOutEvent(event);
    if (isWindowSwitch(event) || windowClosing(this))
        return;
    if (m_lostFocus)
        guard(m_lostFocus, this);
}

// ============================================================== OptionGroup

OptionGroup::OptionGroup(QWidget *parent, const QString &objectName, Direction direction)
    : QFrame(parent), m_group(new QButtonGroup(this))
{
    setObjectName(objectName);
    auto *layout = new QBoxLayout(direction == Direction::Vertical ? QBoxLayout::TopToBottom
                                                                   : QBoxLayout::LeftToRight,
                                  this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { chosen(id); });
}

QRadioButton *OptionGroup::addOption(const QString &caption)
{
    auto *b = new QRadioButton(caption, this);
    // Counted before the button joins the group, so ids run 1, 2, 3 in the order added, without
    // gaps, as showValue needs. The third option gets id 3 and the name Option3.
    const int value = count() + 1;
    b->setObjectName(QStringLiteral("Option%1").arg(value));
    m_group->addButton(b, value);
    layout()->addWidget(b);
    return b;
}

void OptionGroup::setOptions(const QStringList &captions)
{
    // Adds to the options already there: two captions given to a group of three become 4 and 5.
    for (const QString &c : captions)
        addOption(c);
}

QRadioButton *OptionGroup::option(int value) const
{
    return qobject_cast<QRadioButton *>(m_group->button(value));
}

int OptionGroup::count() const
{
    return int(m_group->buttons().size());
}

OptionGroup &OptionGroup::bind(const QString &alias, const QString &field)
{
    m_binding = Binding(alias, field);
    m_value.reset();
    return *this;
}

OptionGroup &OptionGroup::bind(std::shared_ptr<const ValueBinding> value)
{
    m_binding = {};
    m_value = std::move(value);
    return *this;
}

int OptionGroup::value() const
{
    const int id = m_group->checkedId();
    // checkedId is -1 while no option is chosen.
    return id > 0 ? id : 0;
}

void OptionGroup::showValue(int v)
{
    if (v >= 1 && v <= count()) {
        m_group->button(v)->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all are cleared. With three options, 0 and 4 both end here and leave none chosen.
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons())
        b->setChecked(false);
    m_group->setExclusive(true);
}

void OptionGroup::write(int v)
{
    if (m_value)
        m_value->write(Value(text::Decimal(v)));
    else if (m_binding.isBound())
        m_binding.write(Value(text::Decimal(v)));
}

void OptionGroup::setValue(int v)
{
    write(v);
    showValue(v);
}

void OptionGroup::chosen(int v)
{
    const bool ok = guard(
        [&] {
            write(v);
        },
        this);
    if (!ok) {
        // The clicked button is already checked by now; reading the stored value again puts the
        // previous choice back.
        refresh();
        return;
    }
    if (m_click)
        guard(m_click, this);
}

void OptionGroup::refresh()
{
    if (m_value)
        showValue(int(m_value->read().toDecimal().wholePart()));
    else if (m_binding.isBound())
        showValue(int(m_binding.read().toDecimal().wholePart()));
}

} // namespace forms
