// QtUISupportLayer/Sources/GQUISliderSynchronizer.cpp
#include "GQUISliderSynchronizer.h"

#include "GQUIDoubleSpinBox.h"

#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <cmath>

// Keeps a slider and a line edit on the same number: a change on one side goes through TextOf or
// PositionOf and is written to the other, while mBusy stops that write from coming back. Each such
// change emits valueChanged; the timer, the slider's release and the end of editing all lead to
// CheckFinished, which decides on valueFinished. The setters change later conversions and the
// validator but leave the shown text and position alone.
GQUISliderSynchronizer::GQUISliderSynchronizer(QSlider* slider, QLineEdit* edit)
    : QObject(slider), mSlider(slider), mEdit(edit)
{
    mSlider->setRange(0, 1000);
    mSlider->setTickInterval(1);
    const QValidator* previous = mEdit->validator();
    mEdit->setValidator(new GQUIDoubleValidator(mMinimum, mMaximum, mDecimals, mEdit));
    // Only a validator the edit owns is ours to delete; another owner's stays with it.
    if (previous && previous->parent() == mEdit) delete previous;
    mTimer.setInterval(1000);
    mTimer.setSingleShot(true);
    connect(&mTimer, &QTimer::timeout, this, &GQUISliderSynchronizer::CheckFinished);
    connect(mSlider, &QSlider::valueChanged, this, &GQUISliderSynchronizer::SliderChanged);
    connect(mSlider, &QSlider::sliderReleased, this, &GQUISliderSynchronizer::CheckFinished);
    connect(mEdit, &QLineEdit::textChanged, this, &GQUISliderSynchronizer::EntryChanged);
    connect(mEdit, &QLineEdit::editingFinished, this, &GQUISliderSynchronizer::CheckFinished);
}

void GQUISliderSynchronizer::SetRange(double minimum, double maximum)
{
    mMinimum = minimum;
    mMaximum = maximum;
    // The edit may have been given another kind of validator since; then only the conversion
    // follows the new range.
    if (auto* validator = qobject_cast<GQUIDoubleValidator*>(const_cast<QValidator*>(mEdit->validator())))
        validator->setRange(minimum, maximum);
}

void GQUISliderSynchronizer::SetDecimals(int decimals)
{
    mDecimals = decimals;
    if (auto* validator = qobject_cast<GQUIDoubleValidator*>(const_cast<QValidator*>(mEdit->validator())))
        validator->setDecimals(decimals);
}

void GQUISliderSynchronizer::SetExponent(double exponent)
{
    mExponent = exponent;
}

QString GQUISliderSynchronizer::TextOf(int position) const
{
    // With exponent 2 and the range 0 to 255, position 500 gives 0.25 · 255 = 63.75, shown as "64"
    // without decimals.
    return QString::number(mMinimum + std::pow(position / 1000.0, mExponent) * (mMaximum - mMinimum), 'f', mDecimals);
}

int GQUISliderSynchronizer::PositionOf(const QString& text) const
{
    const double x = text.toDouble();
    // Outside the range the slider stops at its end anyway; clamping keeps the curve defined
    // (no root of a negative number, no overflowing conversion) and an empty range at 0.
    const double width = mMaximum - mMinimum;
    const double ratio = width != 0 ? std::clamp((x - mMinimum) / width, 0.0, 1.0) : 0.0;
    // The inverse curve, rounded to the nearest position. Rounded texts do not lead back exactly:
    // in the example of TextOf, "64" gives 501, not 500.
    return int(std::pow(ratio, 1 / mExponent) * 1000 + 0.5);
}

void GQUISliderSynchronizer::SliderChanged()
{
    const QString text = TextOf(mSlider->value());
    // Neighbouring positions can share a text (0 and 1 both show "0" in the default range); such a
    // move is no change of value.
    if (text == mEdit->text() || mBusy) return;
    // Without the flag, setText would run EntryChanged and pull the slider to the position of the
    // rounded text while the user drags it. It stays set during the signal, so a receiver that
    // writes to either widget gets no synchronization either.
    mBusy = true;
    mEdit->setText(text);
    Q_EMIT valueChanged();
    mBusy = false;
}

void GQUISliderSynchronizer::EntryChanged()
{
    const int position = PositionOf(mEdit->text());
    // Texts that fall on the current position emit nothing and do not start the timer; the end of
    // editing still reports them.
    if (position == mSlider->value() || mBusy) return;
    mBusy = true;
    mSlider->setValue(position);
    Q_EMIT valueChanged();
    // Starting a running timer restarts it, so the second counts from the last change.
    mTimer.start();
    mBusy = false;
}

void GQUISliderSynchronizer::CheckFinished()
{
    QString text = mEdit->text();
    const QString before = text;
    int position = 0;
    const QValidator* validator = mEdit->validator();
    // validate may alter the text it is given, so a text that passes only after such a change does
    // not count. An edit without a validator never reports a finished value.
    const bool acceptable = validator && validator->validate(text, position) == QValidator::Acceptable && text == before;
    if (!acceptable || before == mLastFinished) return;
    mLastFinished = before;
    Q_EMIT valueFinished();
}
