// QtUISupportLayer/Sources/GQUIDoubleSpinBox.cpp
#include "GQUIDoubleSpinBox.h"

#include "GQUISupport.h"

#include <QLocale>

#include <cmath>

namespace {

const double cDefaultBottom = -999999999999.0;
const double cDefaultTop = 999999999999.0;
const int cDefaultDecimals = 14;

/// Blanks, a sign, digits, a point, digits, blanks: each part may be missing.
bool LooksLikeReal(const QString& text)
{
    const QChar* c = text.constData();
    const QChar* end = c + text.size();
    while (c != end && c->isSpace()) ++c;
    if (c != end && (*c == QLatin1Char('+') || *c == QLatin1Char('-'))) ++c;
    while (c != end && c->isDigit() && c->unicode() < 0x80) ++c;
    if (c != end && *c == QLatin1Char('.')) ++c;
    while (c != end && c->isDigit() && c->unicode() < 0x80) ++c;
    while (c != end && c->isSpace()) ++c;
    return c == end;
}

/// Drops trailing zeros after a point, then the point itself; "-0" becomes "0".
void TrimFraction(QString& text)
{
    if (text.contains(QLatin1Char('.'))) {
        int length = text.size();
        while (text.at(length - 1) == QLatin1Char('0')) --length;
        if (text.at(length - 1) == QLatin1Char('.')) --length;
        text.truncate(length);
    }
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
}

/// Whether a text of the real-number pattern has the shape of a canonical text: no blanks, no
/// plus, no leading zeros, a point only between digits and without trailing zeros, at most
/// `decimals` decimals, not "-0". `digits` is its count of digits.
bool HasCanonicalShape(const QString& text, int decimals, int& digits)
{
    const QChar* c = text.constData();
    const QChar* end = c + text.size();
    if (c != end && *c == QLatin1Char('-')) ++c;
    const QChar* whole = c;
    while (c != end && c->isDigit()) ++c;
    const int wholeDigits = int(c - whole);
    if (wholeDigits == 0 || (wholeDigits > 1 && *whole == QLatin1Char('0'))) return false;
    digits = wholeDigits;
    if (c == end) return !(wholeDigits == 1 && *whole == QLatin1Char('0') && text.size() == 2);
    if (*c != QLatin1Char('.')) return false;
    const QChar* fraction = ++c;
    while (c != end && c->isDigit()) ++c;
    const int fractionDigits = int(c - fraction);
    digits += fractionDigits;
    return c == end && fractionDigits > 0 && fractionDigits <= decimals && *(end - 1) != QLatin1Char('0');
}

} // namespace

QString FixupDoubleText(const QString& text, int decimals, double bottom, double top)
{
    QString copy = text;
    copy.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    double value = copy.toDouble(&ok);
    if (!ok || std::isnan(value)) value = 0.0;
    if (value < bottom) value = bottom;
    if (value > top) value = top;
    if (value == 0.0) value = 0.0; // no "-0"
    if (decimals < 0) decimals = 0;
    // The shortest text that reads back to the same number, unless it needs more decimals than
    // allowed: 14 fixed decimals would show 1234.1 as 1234.09999999999991.
    QString result = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const int point = result.indexOf(QLatin1Char('.'));
    if (point >= 0 && result.size() - point - 1 > decimals) result = QString::number(value, 'f', decimals);
    result.replace(QLatin1Char(','), QLatin1Char('.'));
    TrimFraction(result);
    return result;
}

QValidator::State ValidateDoubleText(QString& text, int decimals, double bottom, double top)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!LooksLikeReal(text)) return QValidator::Invalid;
    int digits = 0;
    if (!HasCanonicalShape(text, decimals, digits)) return QValidator::Intermediate;
    // Up to 15 digits a decimal reads back to a double whose shortest text it is: only the range
    // is left to decide, without writing the number again.
    if (digits <= 15) {
        const double value = text.toDouble();
        return value >= bottom && value <= top ? QValidator::Acceptable : QValidator::Intermediate;
    }
    return FixupDoubleText(text, decimals, bottom, top) == text ? QValidator::Acceptable : QValidator::Intermediate;
}

GQUIDoubleValidator::GQUIDoubleValidator(QObject* parent)
    : GQUIDoubleValidator(cDefaultBottom, cDefaultTop, cDefaultDecimals, parent)
{
}

GQUIDoubleValidator::GQUIDoubleValidator(double bottom, double top, int decimals, QObject* parent)
    : QValidator(parent), mBottom(bottom), mTop(top), mDecimals(decimals)
{
}

void GQUIDoubleValidator::setRange(double bottom, double top)
{
    mBottom = bottom;
    mTop = top;
}

QValidator::State GQUIDoubleValidator::validate(QString& input, int&) const
{
    return ValidateDoubleText(input, mDecimals, mBottom, mTop);
}

void GQUIDoubleValidator::fixup(QString& input) const
{
    input = FixupDoubleText(input, mDecimals, mBottom, mTop);
}

GQUIDoubleSpinBox::GQUIDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    setLocale(GQUISupport::GetNumberLocale());
    setRange(cDefaultBottom, cDefaultTop);
}

QValidator::State GQUIDoubleSpinBox::validate(QString& input, int& position) const
{
    QString core = GQUISupport::GetSpinBoxNumberText(input, prefix(), suffix());
    const QValidator::State state = ValidateDoubleText(core, decimals(), minimum(), maximum());
    GQUISupport::RebuildSpinBoxText(input, position, prefix(), core, suffix());
    return state;
}

void GQUIDoubleSpinBox::fixup(QString& input) const
{
    // The number alone: read with its suffix, "12.555 mm" would be no number and become 0.
    int position = 0;
    const QString core = FixupDoubleText(GQUISupport::GetSpinBoxNumberText(input, prefix(), suffix()), decimals(),
                                         minimum(), maximum());
    GQUISupport::RebuildSpinBoxText(input, position, prefix(), core, suffix());
}

QString GQUIDoubleSpinBox::textFromValue(double value) const
{
    return FixupDoubleText(QString::number(value, 'g', 17), decimals(), minimum(), maximum());
}
