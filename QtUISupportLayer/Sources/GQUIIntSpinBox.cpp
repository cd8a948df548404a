// QtUISupportLayer/Sources/GQUIIntSpinBox.cpp
#include "GQUIIntSpinBox.h"

#include "GNumericSupport.h"
#include "GQUISupport.h"

#include <cmath>
#include <limits>

namespace {

/// Blanks, a sign, digits, blanks: each part may be missing.
bool LooksLikeInteger(const QString& text)
{
    const QChar* c = text.constData();
    const QChar* end = c + text.size();
    while (c != end && c->isSpace()) ++c;
    // One sign at most: "+-5" stops at the minus and fails the end test. A lone "-" or an empty
    // text passes, so that typing can begin.
    if (c != end && (*c == QLatin1Char('+') || *c == QLatin1Char('-'))) ++c;
    while (c != end && c->isDigit() && c->unicode() < 0x80) ++c;
    while (c != end && c->isSpace()) ++c;
    return c == end;
}

} // namespace

QString FixupIntText(const QString& text, int bottom, int top)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // Read as an integer first, since a double cannot hold every 64-bit value exactly. "1e3" and
    // digits too long for 64 bits fail here and are read as real numbers.
    long long n = trimmed.toLongLong(&ok, 10);
    if (!ok) {
        const double value = trimmed.toDouble(&ok);
        // NaN compares false with both bounds, so it needs its own test. The bounds are checked
        // before rounding, so that infinities and huge values never reach our_round.
        if (!ok || std::isnan(value))
            n = 0;
        else if (value >= top)
            n = top;
        else if (value <= bottom)
            n = bottom;
        else
            n = our_round(value);
    }
    // Also applies to the 0 of unreadable text: in the range 5 to 10, "abc" becomes 5.
    if (n < bottom) n = bottom;
    if (n > top) n = top;
    return QString::number(n);
}

QValidator::State ValidateIntText(const QString& text, int bottom, int top)
{
    if (!LooksLikeInteger(text)) return QValidator::Invalid;
    // In the range 0 to 100, "7" is Acceptable, while "007", "+7" and "500" are Intermediate:
    // their canonical texts are "7", "7" and "100".
    return FixupIntText(text, bottom, top) == text ? QValidator::Acceptable : QValidator::Intermediate;
}

GQUIIntValidator::GQUIIntValidator(QObject* parent)
    : GQUIIntValidator(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), parent)
{
}

GQUIIntValidator::GQUIIntValidator(int bottom, int top, QObject* parent) : QValidator(parent), mBottom(bottom), mTop(top)
{
}

void GQUIIntValidator::setRange(int bottom, int top)
{
    mBottom = bottom;
    mTop = top;
}

QValidator::State GQUIIntValidator::validate(QString& input, int&) const
{
    return ValidateIntText(input, mBottom, mTop);
}

void GQUIIntValidator::fixup(QString& input) const
{
    input = FixupIntText(input, mBottom, mTop);
}

GQUIIntSpinBox::GQUIIntSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setLocale(GQUISupport::GetNumberLocale());
    // Replaces the 0 to 99 that a QSpinBox starts with.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

QValidator::State GQUIIntSpinBox::validate(QString& input, int& position) const
{
    const QString core = GQUISupport::GetSpinBoxNumberText(input, prefix(), suffix());
    // Only the number is judged, before the input is put together again with its prefix and
    // suffix.
    const QValidator::State state = ValidateIntText(core, minimum(), maximum());
    GQUISupport::RebuildSpinBoxText(input, position, prefix(), core, suffix());
    return state;
}

void GQUIIntSpinBox::fixup(QString& input) const
{
    // The number alone: read with its suffix, "12 pt" would be no number and become 0.
    int position = 0;
    // The caller passes no cursor to a fixup, so the position above only fills the parameter of
    // RebuildSpinBoxText.
    const QString core = FixupIntText(GQUISupport::GetSpinBoxNumberText(input, prefix(), suffix()), minimum(), maximum());
    GQUISupport::RebuildSpinBoxText(input, position, prefix(), core, suffix());
}
