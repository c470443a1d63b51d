#pragma once
// Input masks of text boxes.
//
// Numeric masks ("99999", "999.99", "99999999.99", "9,999,999,999.99",
// "99.9999", "99,999,999", optionally after "@Z "): '9' and '#' are digit
// positions, '.' the decimal point (typed and shown as a decimal comma), ','
// a thousands separator (shown as a point when the value is displayed).
// While the user types, the box holds the plain number with a decimal comma
// and no thousands points ("1234,5"); a point typed on the keypad becomes the
// comma. Outside the box's focus the value shows under the mask.
//
// Amount boxes (TextBox::setAmount) read amounts as Italian users write
// them: a '.' is the thousands point and is skipped, typed or pasted
// ("10.636,95" is 10636,95); ',' and the keypad's decimal key go to the
// decimals. What they refuse (too many digits, too many decimals, a text
// that is not an amount) is told next to the box.
//
// Text masks ("99999", "!!", "XX", "XXXXXX"): one mask character per typed
// character: 9 a digit, # a digit, blank or sign, A a letter, N a letter or
// digit, X anything, ! anything in upper case; any other mask character is a
// literal that is put in by itself. The text can be shorter than the mask.
#include "platform/text/decimal.h"

#include <QString>
#include <QValidator>

namespace forms {

struct NumberMask {
    int whole = 0;        // digit positions before the decimal point
    int decimals = 0;     // digit positions after it
    bool zeroBlank = false;   // "@Z": zero shows as blanks
    bool valid = false;   // the text held at least one digit position

    static NumberMask parse(const QString &mask);
};

// A text mask: an optional function part ("@!": all in upper case) and a
// template ("!!", "99999", "XX").
struct TextMask {
    QString templ;
    bool upper = false;
    static TextMask parse(const QString &mask);
};

// Accepts what can be typed under a numeric mask (or a field's width).
class NumberValidator : public QValidator {
    Q_OBJECT
public:
    NumberValidator(int whole, int decimals, bool allowNegative, QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
    void setLimits(int whole, int decimals, bool allowNegative);
    // An amount: points are thousands points, dropped from what is typed or
    // pasted; a point never becomes the comma.
    void setAmount(bool amount) { m_amount = amount; }
    // While the box shows a value itself (with its thousands points), that
    // text is taken as it is.
    void setPassive(bool passive) { m_passive = passive; }

    // Why the last text was refused, and that text as typed.
    enum class Refusal { None, TooLarge, TooManyDecimals, Unreadable };
    Refusal lastRefusal() const { return m_refusal; }
    const QString &refusedText() const { return m_refused; }
    // The notice that tells a refusal of an amount ("" for None).
    QString refusalNotice() const;

private:
    State refuse(Refusal why, const QString &input) const;

    int m_whole, m_decimals;
    bool m_negative;
    bool m_amount = false;
    bool m_passive = false;
    mutable Refusal m_refusal = Refusal::None;
    mutable QString m_refused;
};

// Accepts what can be typed under a text mask, forcing upper case where the
// mask (or the box) says so, and the box's maximum length.
class TextValidator : public QValidator {
    Q_OBJECT
public:
    explicit TextValidator(QObject *parent = nullptr);
    void setMask(const QString &mask) { m_mask = mask; }
    void setUpperCase(bool upper) { m_upper = upper; }
    void setMaxLength(int n) { m_max = n; }
    State validate(QString &input, int &pos) const override;

    // Whether `c` fits mask character `m`.
    static bool fits(QChar m, QChar c);
    static bool isMaskChar(QChar m);

private:
    QString m_mask;
    bool m_upper = false;
    int m_max = 0;   // 0: no limit
};

// The text a number is edited as: "1234,5", "-0,25", "12" (its own decimals,
// at least `decimals`).
QString editingText(const text::Decimal &value, int decimals);

} // namespace forms
