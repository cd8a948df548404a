// QtUISupportLayer/Sources/GQUIMeasurementUnitSpinBox.cpp
#include "GQUIMeasurementUnitSpinBox.h"

#include "GException.h"
#include "GQUISupport.h"

#include <limits>

namespace {

/// Refuses what the reading and the showing of values cannot work with.
void CheckUnits(const QStringList& names, const QList<int>& factors)
{
    // Each check may overwrite the fault found before it, so the last one found is thrown.
    const char* fault = nullptr;
    if (names.isEmpty())
        fault = "A measurement unit spin box needs at least one unit";
    else if (names.size() != factors.size())
        fault = "A measurement unit spin box needs one factor per unit name";
    for (int factor : factors)
        if (factor <= 0) fault = "The factors of a measurement unit spin box must be positive";
    if (fault) throw GCustomException(GMessageID::cInvalidParameter, GString(fault));
}

/// A number, blanks and optionally one of the names, matched literally.
QRegExp MakeEntryExpression(const QStringList& names, Qt::CaseSensitivity caseSensitivity)
{
    QStringList escaped;
    for (const QString& name : names) escaped.append(QRegExp::escape(name));
    // Capture 1 holds the digits and capture 2 the unit: "3 min" gives "3" and "min". The pattern
    // has no sign, so a negative number is never accepted.
    return QRegExp(QStringLiteral("\\s*(\\d+)(?:\\s*)(") + escaped.join(QLatin1Char('|')) + QStringLiteral(")?"),
                   caseSensitivity);
}

} // namespace

GQUIMeasurementUnitSpinBox::GQUIMeasurementUnitSpinBox(const QStringList& unitNames, const QList<int>& unitFactors,
                                                       Qt::CaseSensitivity caseSensitivity, QWidget* parent)
    : QSpinBox(parent), mUnitNames(unitNames), mUnitFactors(unitFactors), mCaseSensitivity(caseSensitivity)
{
    CheckUnits(unitNames, unitFactors);
    mValidator.setRegExp(MakeEntryExpression(mUnitNames, mCaseSensitivity));
    mPlainNumbers = mUnitFactors.first() == 1;
    // The range shows the value: everything it shows with is set by now.
    setLocale(GQUISupport::GetNumberLocale());
    setKeyboardTracking(false);
    // The last factor is taken as the largest, so units are to be listed in ascending order. With
    // 3600 the top of the range is 3600 * 596523 = 2147482800.
    const int largest = mUnitFactors.last();
    setRange(0, largest * (std::numeric_limits<int>::max() / largest));
}

QValidator::State GQUIMeasurementUnitSpinBox::validate(QString& input, int& position) const
{
    // The start of a possible entry, such as "3 m" where "min" is a unit, is Intermediate, so it
    // can be typed on.
    return mValidator.validate(input, position);
}

int GQUIMeasurementUnitSpinBox::FactorOf(const QString& unit) const
{
    for (int i = 0; i < mUnitNames.size(); ++i)
        if (mUnitNames.at(i).compare(unit, mCaseSensitivity) == 0) return mUnitFactors.at(i);
    return 0;
}

int GQUIMeasurementUnitSpinBox::valueFromText(const QString& text) const
{
    QRegExp expression = mValidator.regExp();
    if (!expression.exactMatch(text)) return 0;
    bool ok = false;
    const qlonglong number = expression.cap(1).toLongLong(&ok, 10);
    const QString unit = expression.cap(2);
    // Digits past 64 bits, or a product past the range, are the largest value.
    const qlonglong factor = unit.isEmpty() ? 1 : FactorOf(unit);
    if (!ok) return factor == 0 ? 0 : maximum();
    // The number is compared before multiplying, so the product of two 32-bit values cannot
    // overflow 64 bits. "600000 h" gives 2160000000, which is cut to the maximum.
    return int(qMin(qlonglong(maximum()), number > maximum() ? qlonglong(maximum()) : number * factor));
}

QString GQUIMeasurementUnitSpinBox::textFromValue(int value) const
{
    int index = -1;
    // Zero is divisible by every factor and would otherwise show with the last unit.
    if (value != 0) {
        // Searched from the last unit down, so the largest one that divides wins: 7200 is "2 h",
        // but 5400 is "90 min", as 3600 does not divide it.
        for (int i = mUnitFactors.size() - 1; i >= 0 && index < 0; --i)
            if (value % mUnitFactors.at(i) == 0) index = i;
    } else if (mPlainNumbers) {
        index = 0;
    }
    if (index < 0) return QString::number(value);
    return QString::number(value / mUnitFactors.at(index)) + QLatin1Char(' ') + mUnitNames.at(index);
}

void GQUIMeasurementUnitSpinBox::stepBy(int steps)
{
    QRegExp expression = mValidator.regExp();
    int unit = 1;
    if (expression.exactMatch(text())) {
        // A bare number has an empty unit, for which the factor is normally 0, and so steps by 1.
        // The unit follows the text: a step up from "59 min" shows "1 h", and the next one adds an
        // hour.
        const int factor = FactorOf(expression.cap(2));
        if (factor > 0) unit = factor;
    }
    // Multiplied in 64 bits and cut to int; QSpinBox then keeps the value within the range.
    QSpinBox::stepBy(int(qBound(qlonglong(std::numeric_limits<int>::min()), qlonglong(steps) * unit,
                                qlonglong(std::numeric_limits<int>::max()))));
}
