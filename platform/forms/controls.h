#pragma once
// The controls of the window kit. Every control is created with its parent
// and its objectName (the control name the windows are known by: C1,
// IMP_CIFRE1, Command7 ...). Bound controls show one field of the current
// row of a table of the shared session and write what the user changes into
// the cursor's buffer at once (Cursor::set); committing is left to the
// window's handlers (onLostFocus, onClick). refresh() re-reads the field
// (blank at end of file). Unbound controls keep their own value.
//
// Every handler set with onX() runs inside the error boundary (guard()).
// "Lost focus" and "got focus" handlers run only when the focus moves inside
// the window (Tab, click, Enter, code); not when another window, a message
// box or a popup takes the focus or gives it back.
#include "platform/forms/binding.h"
#include "platform/forms/masks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <initializer_list>
#include <optional>

class QRadioButton;
class QButtonGroup;

namespace forms {

using Handler = std::function<void()>;

// ------------------------------------------------------------------ TextBox
// A one-line text box. Its kind (text, number, date) comes from the bound
// field's type, or from setKind() for an unbound box.
//  - Text: maximum length (the field's width when bound, or setMaxLength),
//    upper case (setUpperCase), text masks ("99999", "!!", "XX").
//  - Number: numeric masks ("99999999.99", "9,999,999,999.99", "999.99",
//    "99.9999", "99,999,999"), right-aligned, decimal comma; a bound field
//    also limits the digits to what it holds.
//  - Date: dd/mm/yyyy; the empty date is allowed. A date that is not valid
//    is refused when the box is left: the box shows the last good date again
//    with a notice.
//  - DateTime and Logical: shown read-only.
// A text box's typing options at once, as a form's table of boxes gives
// them: what is left unset (no kind, no mask, 0, false) stays as it is.
struct TextFormat {
    std::optional<ValueKind> kind;
    QString mask;
    int maxLength = 0;
    bool upperCase = false;
    bool amount = false;
    bool zeroOnEntry = false;
    bool alignRight = false;
};

class TextBox : public QLineEdit, public Bindable {
    Q_OBJECT
public:
    TextBox(QWidget *parent, const QString &objectName);
    // For forms declared in Qt Designer (.ui): uic passes only the parent and
    // sets the objectName and caption itself.
    explicit TextBox(QWidget *parent) : TextBox(parent, QString()) {}

    TextBox &bind(const QString &alias, const QString &field);
    const Binding &binding() const { return m_binding; }
    void setKind(ValueKind kind);
    ValueKind kind() const;
    void setMask(const QString &mask);     // input mask and display picture
    const QString &mask() const { return m_mask; }
    void setUpperCase(bool upper);         // letters turned to upper case as typed
    void setAllowNegative(bool allow);     // numbers: a leading '-' may be typed
    void setZeroOnEntry(bool on) { m_zeroOnEntry = on; }      // entering sets the value to 0
    void setSelectOnEntry(bool on) { m_selectOnEntry = on; }  // entering selects the whole text
    void setMaxLength(int n);
    // An amount: a '.' typed on the main keyboard or pasted is the thousands
    // point and is skipped, ',' and the keypad's decimal key go to the
    // decimals, and what cannot be taken (too many digits for the mask or
    // the field, too many decimals, a text that is not an amount) is refused
    // with a notice next to the box. For a number box; a free-text box keeps
    // the amount as typed, its mask (when given) a number's ("999999999.99").
    void setAmount(bool amount);
    bool isAmount() const { return m_amount; }
    void setFormat(const TextFormat &format);

    // The value: Decimal for numbers, QDate for dates, QString for texts.
    Value value() const;
    // Shows `value` and, when bound, writes it into the cursor's buffer.
    void setValue(const Value &value);
    // The text read as a typed number (decimal comma; stops at the first
    // character that cannot continue the number; no number reads 0).
    text::Decimal number() const;

    void refresh() override;

    void onLostFocus(Handler h) { m_lostFocus = std::move(h); }
    void onGotFocus(Handler h) { m_gotFocus = std::move(h); }
    void onChanged(Handler h) { m_changed = std::move(h); }   // every change the user makes
    void onClick(Handler h) { m_click = std::move(h); }
    void onRightClick(Handler h) { m_rightClick = std::move(h); }

    // Read-only by the window's choice; a bound box is also read-only while
    // its table is at end of file or closed. (Call it on the TextBox, not
    // through a QLineEdit pointer.)
    void setReadOnly(bool ro);
    bool isReadOnlyByUser() const { return m_userReadOnly; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void configure();
    void setShownText(const QString &text);
    void userEdited(const QString &text);
    void showValue(const Value &value, bool editing);
    Value parsed(bool *ok) const;
    void setLockedByRow(bool locked);

    Binding m_binding;
    std::optional<tbl::FieldDef> m_field;
    std::optional<ValueKind> m_kind;
    QString m_mask;
    bool m_upper = false;
    bool m_negative = false;
    bool m_zeroOnEntry = false;
    bool m_selectOnEntry = false;
    bool m_amount = false;
    int m_maxLength = 0;
    bool m_settingText = false;
    bool m_userReadOnly = false;
    bool m_lockedByRow = false;
    Value m_value;          // the last good value (unbound boxes keep it here)
    Value m_entryValue;     // the value when the box was entered (dates fall back to it)
    NumberValidator *m_numberValidator = nullptr;
    TextValidator *m_textValidator = nullptr;
    Handler m_lostFocus, m_gotFocus, m_changed, m_click, m_rightClick;
    bool m_selectAfterPress = false;
    bool m_homeAfterPress = false;
};

// ------------------------------------------------------------------ EditBox
// A multi-line box bound to a text or memo field. For a text field Enter and
// Tab move on and the text is cut at the field's width; for a memo field
// Enter starts a new line.
class EditBox : public QPlainTextEdit, public Bindable {
    Q_OBJECT
public:
    EditBox(QWidget *parent, const QString &objectName);
    explicit EditBox(QWidget *parent) : EditBox(parent, QString()) {}

    EditBox &bind(const QString &alias, const QString &field);
    const Binding &binding() const { return m_binding; }
    void setMaxLength(int n) { m_maxLength = n; }
    void setUpperCase(bool upper) { m_upper = upper; }
    // Enter starts a new line (memo fields do by default).
    void setMultiLineEntry(bool on) { m_multiLine = on; m_multiLineSet = true; }

    QString text() const { return toPlainText(); }
    void setText(const QString &text);   // shows and, when bound, writes into the buffer
    void refresh() override;

    void onLostFocus(Handler h) { m_lostFocus = std::move(h); }
    void onGotFocus(Handler h) { m_gotFocus = std::move(h); }
    void onChanged(Handler h) { m_changed = std::move(h); }
    void onRightClick(Handler h) { m_rightClick = std::move(h); }

    void setReadOnly(bool ro);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void userEdited();
    int limit() const;
    bool multiLine() const;

    Binding m_binding;
    std::optional<tbl::FieldDef> m_field;
    int m_maxLength = 0;
    bool m_upper = false;
    bool m_multiLine = false;
    bool m_multiLineSet = false;
    bool m_settingText = false;
    bool m_userReadOnly = false;
    QString m_lastGood;
    Handler m_lostFocus, m_gotFocus, m_changed, m_rightClick;
};

// ----------------------------------------------------------------- CheckBox
// Bound to a logical field (or a number 0/1), or to a ValueBinding, which a
// click writes 1 or 0 (ticked when it reads 1).
class CheckBox : public QCheckBox, public Bindable {
    Q_OBJECT
public:
    CheckBox(QWidget *parent, const QString &objectName, const QString &caption);
    explicit CheckBox(QWidget *parent) : CheckBox(parent, QString(), QString()) {}

    CheckBox &bind(const QString &alias, const QString &field);
    CheckBox &bind(std::shared_ptr<const ValueBinding> value);
    bool value() const { return isChecked(); }
    void setValue(bool on);      // ticks and writes, like a click without the handler
    void refresh() override;

    void onClick(Handler h) { m_click = std::move(h); }      // after the value was written
    void onLostFocus(Handler h) { m_lostFocus = std::move(h); }

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void write(bool on);
    Binding m_binding;
    std::shared_ptr<const ValueBinding> m_value;
    Handler m_click, m_lostFocus;
};

// -------------------------------------------------------------- OptionGroup
// Radio buttons with the values 1..n in the order they are added (0: none
// chosen). Bound to a number field or to a ValueBinding (written at a click).
class OptionGroup : public QFrame, public Bindable {
    Q_OBJECT
public:
    enum class Direction { Vertical, Horizontal };
    OptionGroup(QWidget *parent, const QString &objectName, Direction direction = Direction::Vertical);
    explicit OptionGroup(QWidget *parent) : OptionGroup(parent, QString()) {}

    // Adds an option; its button is named "Option<n>".
    QRadioButton *addOption(const QString &caption);
    // Adds one option per caption, in order (the "options" of a .ui form).
    void setOptions(const QStringList &captions);
    QRadioButton *option(int value) const;   // 1-based
    int count() const;

    OptionGroup &bind(const QString &alias, const QString &field);
    OptionGroup &bind(std::shared_ptr<const ValueBinding> value);
    int value() const;
    void setValue(int value);   // chooses (0: none) and writes
    void refresh() override;

    void onClick(Handler h) { m_click = std::move(h); }   // after the value was written

private:
    void chosen(int value);
    void write(int value);
    void showValue(int value);
    QButtonGroup *m_group;
    Binding m_binding;
    std::shared_ptr<const ValueBinding> m_value;
    Handler m_click;
};

// ----------------------------------------------------------------- ComboBox
// A drop-down list from which the user can only choose. listIndex() is
// 1-based (0: nothing chosen). Optionally bound to a text field (the chosen
// entry's text) or a number field (its 1-based index).
class ComboBox : public QComboBox, public Bindable {
    Q_OBJECT
public:
    ComboBox(QWidget *parent, const QString &objectName);
    explicit ComboBox(QWidget *parent) : ComboBox(parent, QString()) {}

    ComboBox &bind(const QString &alias, const QString &field);
    int listIndex() const { return currentIndex() + 1; }
    void setListIndex(int index) { setCurrentIndex(index - 1); }
    QString value() const { return currentIndex() >= 0 ? currentText() : QString(); }
    void refresh() override;

    void onChanged(Handler h) { m_changed = std::move(h); }   // the user chose an entry

private:
    Binding m_binding;
    Handler m_changed;
    bool m_settingValue = false;
};

// ------------------------------------------------------------------ Spinner
// A number with arrows: typed values must lie in the typed range, the arrows
// move within the arrow range (the year box of the printouts: typed
// 2010-2200, arrows up to 2300). A refused typed value gives the previous one
// back with a notice. Set values from code with Spinner::setValue (not through
// a QSpinBox pointer), so that they do not count as the user's changes.
class Spinner : public QSpinBox, public Bindable {
    Q_OBJECT
public:
    Spinner(QWidget *parent, const QString &objectName);
    explicit Spinner(QWidget *parent) : Spinner(parent, QString()) {}

    void setTypedRange(int low, int high);
    void setArrowRange(int low, int high);
    void setRanges(int low, int high) { setTypedRange(low, high); setArrowRange(low, high); }
    int typedLow() const { return m_typedLow; }
    int typedHigh() const { return m_typedHigh; }

    Spinner &bind(const QString &alias, const QString &field);
    void setValue(int value);   // from code: shown and, when bound, written
    void refresh() override;

    void onChanged(Handler h) { m_changed = std::move(h); }   // every change of the value by the user
    void onLostFocus(Handler h) { m_lostFocus = std::move(h); }

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    void stepBy(int steps) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateRange();
    int m_typedLow = 0, m_typedHigh = 99;
    int m_arrowLow = 0, m_arrowHigh = 99;
    Binding m_binding;
    bool m_settingValue = false;
    Handler m_changed, m_lostFocus;
};

// The same typed and arrow ranges on each of `spinners`.
inline void setRanges(std::initializer_list<Spinner *> spinners, int low, int high)
{
    for (Spinner *s : spinners)
        s->setRanges(low, high);
}

// ------------------------------------------------------------------- Button
// A command button: caption, icon, tooltip. Enter or Space on a focused
// button clicks it.
class Button : public QPushButton {
    Q_OBJECT
public:
    Button(QWidget *parent, const QString &objectName, const QString &caption,
           const QIcon &icon = QIcon(), const QString &toolTip = QString());
    explicit Button(QWidget *parent) : Button(parent, QString(), QString()) {}
    void onClick(Handler h) { m_click = std::move(h); }
    void setHandCursor(bool on);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Handler m_click;
};

// The icons of buttons: immagini/icone/<name>.png (or .ico, .bmp, .jpg) of the
// program folder when present, else a stock icon for the usual names:
// "exit", "confirm", "print", "preview", "back", "help", "delete", "add",
// "save", "open", "search", "calc".
QIcon icon(const QString &name);

// -------------------------------------------------------------------- Label
// A label; optionally highlighted while the mouse is over it (a light
// grey-blue background, with a thin border if asked), with a click handler.
class Label : public QLabel {
    Q_OBJECT
public:
    Label(QWidget *parent, const QString &objectName, const QString &caption);
    explicit Label(QWidget *parent) : Label(parent, QString(), QString()) {}
    void setHoverHighlight(bool on, bool border = true);
    void onClick(Handler h) { m_click = std::move(h); }
    void setHandCursor(bool on);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    Handler m_click;
};

// The hover highlight on any widget (labels, check boxes of a menu bar).
void setHoverHighlight(QWidget *widget, bool on, bool border);
bool isHoverHighlighted(const QWidget *widget);   // the mouse is over it now

// ---------------------------------------------------------------- SearchBox
// A text box that shows an italic hint ("Inserire il debitore...") until it
// is clicked. Every click empties it and shows upright text; onSearch runs at
// every change of the text that the user makes.
class SearchBox : public QLineEdit {
    Q_OBJECT
public:
    SearchBox(QWidget *parent, const QString &objectName,
              const QString &hint = QStringLiteral("Inserire il debitore..."));
    explicit SearchBox(QWidget *parent) : SearchBox(parent, QString()) {}   // for .ui forms
    void showHint();                 // back to the hint, as when the window opens
    bool isShowingHint() const { return m_showingHint; }
    void onSearch(std::function<void(const QString &)> h) { m_search = std::move(h); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;   // tabbing in also drops the hint

private:
    void dropHint();
    QString m_hint;
    bool m_showingHint = false;
    std::function<void(const QString &)> m_search;
};

// -------------------------------------------------------------------- Timer
class Timer : public QTimer {
    Q_OBJECT
public:
    Timer(QObject *parent, const QString &objectName, int intervalMs, Handler onTick);
};

// Read-only on or off for a text box or edit box (other widgets: disabled).
void setReadOnly(QWidget *control, bool readOnly);
// The lost-focus handler of a text box, edit box, check box or spinner;
// false for another widget (or none).
bool onLostFocus(QWidget *control, Handler h);

} // namespace forms
