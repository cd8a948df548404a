// QtUISupportLayer/Sources/GQUIUnitSpinBox.cpp
#include "GQUIUnitSpinBox.h"

#include "GQStringSupport.h"
#include "GQUISupport.h"
#include "GUnitSupport.h"

#include <QLineEdit>
#include <QRegExpValidator>
#include <QTimerEvent>

#include <cmath>

namespace {

// Turns typed arithmetic such as "3 mm + 0,5 in" into a length in points, and stored points back
// into text in the default unit. An entry is checked by validate against the entry expression;
// valueFromText matches the same expression and works through its terms, and textFromValue formats
// the result. A changed value passes through Editing, which sends it on as ValueChanged. The
// free-text flag links these steps: while it is set, the field shows a forced text and reading it
// gives back the kept value.
constexpr int cTerms = 10;
constexpr double cLimit = 999999999999.0;

/// One term's operator, number (commas read as points) and unit of a matched entry.
struct Term
{
    QString op;
    QString number;
    QString unit;
};

Term TermAt(const QRegExp& expression, int k)
{
    // Ten terms fill 30 capture groups, so term 11 has none; its empty number ends the loop in
    // valueFromText. Term 2 is read from groups 4, 5 and 6.
    if (k > cTerms) return {};
    QString number = expression.cap(3 * k - 1);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    return {expression.cap(3 * k - 2).toLower(), number, expression.cap(3 * k).toLower()};
}

GUnitSupport::Unit UnitOf(const Term& term)
{
    if (term.unit.isEmpty()) return GUnitSupport::GetDefaultUnitCode();
    return GUnitSupport::GetUnitCodeForSymbol(GQStringSupport::ToGString(term.unit, true));
}

double NumberOf(const Term& term)
{
    return GQStringSupport::ToGString(term.number, true).GetReal();
}

} // namespace

GQUIUnitSpinBox::GQUIUnitSpinBox(QWidget* parent) : QDoubleSpinBox(parent), mValidator(new QRegExpValidator(this))
{
    setRange(-cLimit, cLimit);
    setDecimals(GQUISupport::GetUnitDecimals());
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setKeyboardTracking(false);
    mValidator->setRegExp(MakeEntryExpression());
    Subscribe(GBasicSignals::cPreferencesChanged);
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &GQUIUnitSpinBox::Editing);
}

GQUIUnitSpinBox::~GQUIUnitSpinBox()
{
    UnSubscribeAll();
}

QRegExp GQUIUnitSpinBox::MakeEntryExpression()
{
    QStringList symbols;
    for (int code = GUnitSupport::cPoints; code <= GUnitSupport::cMillimeters; ++code)
        symbols << GQStringSupport::ToQString(GUnitSupport::GetSymbolForUnitCode(GUnitSupport::Unit(code)));
    const QString term =
        QStringLiteral("\\s*([+-]?[0-9]*[.,]?[0-9]*)\\s*(") + symbols.join(QLatin1Char('|')) + QStringLiteral(")?\\s*");
    QString pattern;
    // Inside the brackets |-| is a range holding just "|", so a minus is not taken as an operator
    // but as the number's sign: "5-3" gives the terms 5 and -3, which are added.
    for (int k = 0; k < cTerms; ++k) pattern += QStringLiteral("([+|-|*|/])?") + term;
    return QRegExp(pattern, Qt::CaseInsensitive, QRegExp::RegExp);
}

void GQUIUnitSpinBox::clear()
{
    // The value goes first, because a change of it runs Editing, which would end the free text set
    // by forceText.
    setValue(0);
    forceText(QString());
}

void GQUIUnitSpinBox::forceValue(double inValue)
{
    if (std::isnan(inValue)) {
        mFreeText = true;
        lineEdit()->setText(QString::number(inValue, 'g', 6));
        return;
    }
    // Cleared before setValue, since textFromValue hands back the field's old text while the flag
    // is set.
    mFreeText = false;
    setValue(inValue);
}

void GQUIUnitSpinBox::forceText(QString text)
{
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    if (isNumber && !std::isnan(number)) {
        mFreeText = false;
        setValue(number);
        return;
    }
    mFreeText = true;
    mForcedText = text;
    lineEdit()->setText(text);
}

void GQUIUnitSpinBox::Editing(double)
{
    mFreeText = false;
    // Restores the flag even when a receiver throws. If a receiver sets a new value, Editing runs
    // nested; the inner call then puts back true, so timer steps stay blocked until the outer call
    // ends.
    struct Restore
    {
        bool& flag;
        const bool previous;
        ~Restore() { flag = previous; }
    } restore{mEmitting, mEmitting};
    mEmitting = true;
    Q_EMIT ValueChanged(value());
}

void GQUIUnitSpinBox::timerEvent(QTimerEvent* event)
{
    // Qt's auto-repeat timers would step the value while a receiver of ValueChanged runs.
    if (mEmitting) {
        event->accept();
        return;
    }
    QDoubleSpinBox::timerEvent(event);
}

QValidator::State GQUIUnitSpinBox::validate(QString& text, int& position) const
{
    const QValidator::State state = mValidator->validate(text, position);
    // A text equal to the forced one is the field being checked as it stands, not typing, so free
    // text goes on.
    if (mFreeText && state != QValidator::Invalid && text != mForcedText) mFreeText = false;
    return state;
}

QAbstractSpinBox::StepEnabled GQUIUnitSpinBox::stepEnabled() const
{
    // The constructor chooses NoButtons, so arrow keys and the mouse wheel do not step the value
    // either.
    if (buttonSymbols() == QAbstractSpinBox::NoButtons) return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

double GQUIUnitSpinBox::valueFromText(const QString& text) const
{
    // The forced text stands for no number of its own: the field keeps its value and shows it
    // again, rather than reading the text as 0 and writing that over the user's value.
    if (mFreeText) {
        mFreeText = false;
        return value();
    }
    QRegExp expression = mValidator->regExp();
    expression.exactMatch(text);

    // Terms are applied from left to right without precedence: "2 + 3 * 4" gives 20 default units,
    // not 14.
    double total = 0;
    bool haveFirstUnit = false;
    bool unitApplied = false;
    const double defaultFactor = GUnitSupport::GetDefaultUnitFactor();
    const auto noteUnitApplied = [&] {
        if (!unitApplied && haveFirstUnit) unitApplied = true;
    };

    int k = 1;
    Term term = TermAt(expression, k);
    while (!term.number.isEmpty()) {
        const double v = NumberOf(term);
        const double factor = GUnitSupport::GetFactorForUnitCode(UnitOf(term));
        if (!term.unit.isEmpty()) haveFirstUnit = true;

        if (term.op.isEmpty() && term.number == QLatin1String("-")) {
            // A minus standing apart from its number: the next term is subtracted.
            const Term next = TermAt(expression, ++k);
            if (!next.number.isEmpty())
                total -= NumberOf(next) * GUnitSupport::GetFactorForUnitCode(UnitOf(next));
            noteUnitApplied();
        } else if (term.op.isEmpty() || term.op == QLatin1String("+")) {
            total += factor * v;
            noteUnitApplied();
        } else if (term.op == QLatin1String("-")) {
            total -= factor * v;
            noteUnitApplied();
        } else if (term.op == QLatin1String("*")) {
            if (unitApplied || !haveFirstUnit) {
                total *= v;
            } else {
                // The total so far was counted in default units and now takes this term's unit.
                // For "2 * 3 mm" it is divided back to 2, then multiplied by the millimetre factor
                // and 3, giving 6 mm. In "2 mm * 3" the unit is already applied, so only the 3
                // counts.
                unitApplied = true;
                total = total / defaultFactor * factor * v;
            }
        } else if (term.op == QLatin1String("/")) {
            if (v == 0) {
                // Division by zero leaves the total as it is.
            } else if (unitApplied || !haveFirstUnit) {
                total /= v;
            } else {
                unitApplied = true;
                total = total / defaultFactor / v * factor;
            }
        }
        term = TermAt(expression, ++k);
    }
    return total;
}

QString GQUIUnitSpinBox::textFromValue(double value) const
{
    if (mFreeText) return lineEdit()->text();
    return GQStringSupport::ToQString(GUnitSupport::FormatValueWithUnit(value, decimals()));
}

void GQUIUnitSpinBox::Receive(int32_t, const GEmptyMessage&)
{
    setSingleStep(GUnitSupport::GetDefaultUnitFactor());
    setDecimals(GQUISupport::GetUnitDecimals());
    // Setting the same value makes Qt ask textFromValue again, which now formats in the new unit.
    setValue(value());
}
