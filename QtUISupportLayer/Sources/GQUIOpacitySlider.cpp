// QtUISupportLayer/Sources/GQUIOpacitySlider.cpp
#include "GQUIOpacitySlider.h"

#include "GQUIColoredSlider.h"

#include <QMouseEvent>
#include <QPainter>

#include <vector>

// Paints a darkening checkerboard strip with a marker and turns left-button presses and drags into
// a value. Mouse input goes through SetValue, which schedules the repaint and emits the signal.
// The strip is cached as an image, while the marker is drawn afresh on each paint.
GQUIOpacitySlider::GQUIOpacitySlider(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(100, 24);
}

void GQUIOpacitySlider::SetValue(double value)
{
    mValue = value;
    update();
    // Emitted even for an unchanged value, so a directly connected slot that always calls SetValue
    // back would recurse.
    Q_EMIT ValueChanged(mValue);
}

void GQUIOpacitySlider::GetColorAt(uchar& red, uchar& green, uchar& blue, unsigned index, unsigned count, int shade)
{
    // Truncated, not rounded: column 50 of 100 gives 127 for shade 255 and 62 for shade 125. The
    // count must not be 0.
    red = green = blue = uchar(int((1 - double(index) / double(count)) * shade));
}

void GQUIOpacitySlider::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->pos();
    if (!isEnabled() || event->button() != Qt::LeftButton) return;
    if (at.y() < 5 || at.y() > height() - 5 || at.x() < 5 || at.x() > width() - 5) return;
    // At width 100, x = 5 gives 0, x = 50 gives 0.5 and x = 95 gives 1.
    SetValue(double(at.x() - 5) / double(width() - 10));
}

void GQUIOpacitySlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->buttons() != Qt::LeftButton) return;
    SetValue(GQUISliderMarker::ValueAt(event->pos().x(), width()));
}

void GQUIOpacitySlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (width() < 20 || height() < 17) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    painter.setPen(isEnabled() ? Qt::black : Qt::darkGray);
    painter.drawRect(QRect(4, 4, width() - 5, height() - 5));
    const QRect strip(5, 5, width() - 6, height() - 6);
    // The size is the cache's only key, so an override of GetColorAt must depend on its arguments
    // alone.
    if (mGradient.size() != strip.size()) {
        // Two row patterns, the squares of one row band swapped in the next.
        const unsigned columns = unsigned(strip.width());
        std::vector<QRgb> even(columns), odd(columns);
        for (unsigned i = 0; i < columns; ++i) {
            uchar r = 0, g = 0, b = 0;
            GetColorAt(r, g, b, i, columns, 255);
            const QRgb light = qRgb(r, g, b);
            GetColorAt(r, g, b, i, columns, 125);
            const QRgb dark = qRgb(r, g, b);
            const bool second = i % 12 > 5;
            even[i] = second ? dark : light;
            odd[i] = second ? light : dark;
        }
        mGradient = QImage(strip.size(), QImage::Format_RGB32);
        for (int y = 0; y < strip.height(); ++y) {
            const std::vector<QRgb>& pattern = y % 12 > 5 ? odd : even;
            std::copy(pattern.begin(), pattern.end(), reinterpret_cast<QRgb*>(mGradient.scanLine(y)));
        }
    }
    painter.drawImage(strip, mGradient);
    // For 94 columns, 0.5 gives column 46 and 1 gives 93, the last.
    const int column = int((mGradient.width() - 1) * mValue);
    uchar r = 0, g = 0, b = 0;
    GetColorAt(r, g, b, unsigned(column), unsigned(mGradient.width()), 255);
    GQUISliderMarker::Draw(painter, column, 5, 7, height() - 6, height(), QColor(r, g, b), isEnabled());
}
