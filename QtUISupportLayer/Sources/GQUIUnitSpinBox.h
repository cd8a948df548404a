// QtUISupportLayer/Sources/GQUIUnitSpinBox.h - a length entry in the default measurement unit
// that takes typed arithmetic.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIUNITSPINBOX_H
#define QTUISUPPORTLAYER_SOURCES_GQUIUNITSPINBOX_H
#include "GSignal.h"

#include <QDoubleSpinBox>
#include <QRegExp>
#include <QString>

class QRegExpValidator;

/// Holds its value in points and shows it in the framework's default unit with the unit's
/// symbol. An entry is up to ten terms, each a number with an optional unit symbol (any case),
/// joined by "+", "*" and "/"; a minus sign belongs to the number after it, and "," is a decimal
/// point too: "3 mm + 0,5 in". A unitless number counts in the default unit, except that a
/// unitless left side multiplied or divided by a length takes that length's unit. Follows the
/// default unit on the preferences-changed signal 105.
///
/// Free text shows a forced text (several objects with different values, say) in place of the
/// value, until the user types a different valid entry or a value is set. While the forced text
/// stands, the value is kept: interpreting the field (leaving it, Enter) gives the last value
/// back and shows it again, never 0.
class GQUIUnitSpinBox : public QDoubleSpinBox, public GReceiver<GEmptyMessage>
{
    Q_OBJECT

public:
    explicit GQUIUnitSpinBox(QWidget* parent = nullptr);
    ~GQUIUnitSpinBox() override;

    bool IsFreeText() const { return mFreeText; }

    /// The entry expression: ten times an operator part "([+|-|*|/])?" and a term, so that term
    /// k (1 to 10) has capture groups 3k - 2 (operator), 3k - 1 (number) and 3k (unit).
    static QRegExp MakeEntryExpression();

Q_SIGNALS:
    /// The value in points, whenever the spin box's value changes.
    void ValueChanged(double);

public Q_SLOTS:
    /// The value 0 and an empty forced text.
    void clear() override;
    /// NaN shows "nan" as free text; any other value ends free text and becomes the value.
    void forceValue(double inValue);
    /// A number ends free text and becomes the value; anything else becomes the forced text.
    void forceText(QString text);
    void Editing(double value);

protected:
    void timerEvent(QTimerEvent* event) override;
    QValidator::State validate(QString& text, int& position) const override;
    StepEnabled stepEnabled() const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;

    void Receive(int32_t number, const GEmptyMessage& message) override;

private:
    QRegExpValidator* mValidator;
    bool mEmitting = false;
    /// Changed by the const overrides that Qt calls while it validates and reads the entry.
    mutable bool mFreeText = false;
    QString mForcedText;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIUNITSPINBOX_H
