// QtUISupportLayer/Sources/GQUIColoredSlider.cpp
#include "GQUIColoredSlider.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Draws horizontal gradient strips and turns mouse positions on them into a value from 0 to 1. The
// base slider handles the mouse, caches the gradient image and places the marker; it asks the
// subclass for each column's colour through GetColorAt. The subclasses hold a start and an end
// colour, clamp them when set, and mark the cached image as outdated. Their getters blend the same
// two ends by the slider's current value.
double Clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

uchar ByteOf(double value)
{
    // Truncates instead of rounding, so 0.5 gives 127 and only 1 gives 255. The argument has to
    // lie in 0 to 1 to fit a byte.
    return uchar(int(255 * value));
}

double Along(double start, double end, unsigned index, unsigned count)
{
    // The fraction stays below 1 because index is less than count: the last of 100 columns lies at
    // 0.99 of the way.
    return start + (end - start) * (double(index) / double(count));
}

/// Each component c = byte / 255 becomes 0 strictly between 1/3 and 2/3, else 1 − c.
QColor ContrastOf(const QColor& color)
{
    auto contrast = [](int byte) {
        const double c = byte / 255.0;
        return c > 1.0 / 3 && c < 2.0 / 3 ? 0.0 : 1 - c;
    };
    return QColor::fromRgbF(contrast(color.red()), contrast(color.green()), contrast(color.blue()));
}

} // namespace

double GQUISliderMarker::ValueAt(int x, int width)
{
    if (x <= 4) return 0;
    if (x > width - 5) return 1;
    // The five pixels at each side are left out: in a width of 100, x = 50 gives 45 / 90 = 0.5 and
    // x = 95 gives 1.
    return Clamp01(double(x - 5) / double(width - 10));
}

void GQUISliderMarker::Draw(QPainter& painter, int column, int lineTop, int boxTop, int boxBottom, int height,
                            const QColor& fill, bool enabled)
{
    painter.setPen(enabled ? ContrastOf(fill) : QColor(Qt::darkGray));
    // The strip starts at x = 5, so column + 5 is the marker's centre in widget coordinates, and
    // the box extends about it.
    painter.drawLine(column + 5, lineTop, column + 5, height - 1);
    painter.drawRect(QRect(QPoint(column + 1, boxTop), QPoint(column + 9, boxBottom)));
    // Starts one pixel in, because drawRect's outline runs along the rectangle's left and top and
    // one pixel beyond its right and bottom.
    painter.fillRect(QRect(QPoint(column + 2, boxTop + 1), QPoint(column + 9, boxBottom)), fill);
}

GQUIColoredSlider::GQUIColoredSlider(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(100, 20);
}

void GQUIColoredSlider::SetValue(double value)
{
    mValue = Clamp01(value);
    update();
    // Emitted even when the value is the same, so a slot that answers by calling SetValue on this
    // slider would run into itself again.
    Q_EMIT ValueChanged(mValue);
}

void GQUIColoredSlider::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->pos();
    if (!isEnabled() || event->button() != Qt::LeftButton) return;
    // A press outside the strip's area is ignored, whereas a drag that goes past an end is held at
    // 0 or 1.
    if (at.y() < 1 || at.y() > height() - 1 || at.x() < 5 || at.x() > width() - 5) return;
    SetValue(double(at.x() - 5) / double(width() - 10));
}

void GQUIColoredSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->buttons() != Qt::LeftButton) return;
    // Set before SetValue, so slots that ask IsDragging during the signal get true.
    mDragging = true;
    SetValue(GQUISliderMarker::ValueAt(event->pos().x(), width()));
}

void GQUIColoredSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the last signal, which lets a listener tell the final value from those sent
    // during the drag.
    mDragging = false;
    if (event->button() == Qt::LeftButton && isEnabled()) Q_EMIT ValueChanged(mValue);
}

void GQUIColoredSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (width() < 20 || height() < 9) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    painter.setPen(isEnabled() ? Qt::black : Qt::darkGray);
    // The outline runs from x = 4 to width − 1 and over the full height; the strip fits just
    // inside it.
    painter.drawRect(QRect(4, 0, width() - 5, height() - 1));
    const QRect strip(5, 1, width() - 6, height() - 2);
    if (strip.width() > 0) {
        // The size test also covers the first paint, when the image is still null, so the flag can
        // start as false.
        if (mGradientDirty || mGradient.size() != strip.size()) {
            // One call per column; every row is the same.
            mGradient = QImage(strip.size(), QImage::Format_RGB32);
            const unsigned columns = unsigned(strip.width());
            auto* row = reinterpret_cast<QRgb*>(mGradient.scanLine(0));
            for (unsigned i = 0; i < columns; ++i) {
                uchar r = 0, g = 0, b = 0;
                GetColorAt(r, g, b, i, columns);
                row[i] = qRgb(r, g, b);
            }
            for (int y = 1; y < strip.height(); ++y)
                std::copy(row, row + columns, reinterpret_cast<QRgb*>(mGradient.scanLine(y)));
            mGradientDirty = false;
        }
        painter.drawImage(strip, mGradient);
    }
    // Scaled by the last column's index so the marker stays on the strip: with 94 columns, 0.5
    // gives 46 and 1 gives 93.
    const int column = int((mGradient.width() - 1) * mValue);
    uchar r = 0, g = 0, b = 0;
    GetColorAt(r, g, b, unsigned(column), unsigned(mGradient.width()));
    GQUISliderMarker::Draw(painter, column, 1, 3, height() - 5, height(), QColor(r, g, b), isEnabled());
}

GQUICMYKColoredSlider::GQUICMYKColoredSlider(QWidget* parent) : GQUIColoredSlider(parent) {}

void GQUICMYKColoredSlider::SetStartColor(double c, double m, double y, double k)
{
    mStart[0] = Clamp01(c), mStart[1] = Clamp01(m), mStart[2] = Clamp01(y), mStart[3] = Clamp01(k);
    SetGradientDirty();
}

void GQUICMYKColoredSlider::SetEndColor(double c, double m, double y, double k)
{
    mEnd[0] = Clamp01(c), mEnd[1] = Clamp01(m), mEnd[2] = Clamp01(y), mEnd[3] = Clamp01(k);
    SetGradientDirty();
}

void GQUICMYKColoredSlider::GetColor(double& c, double& m, double& y, double& k) const
{
    double* inks[4] = {&c, &m, &y, &k};
    // Blends by the exact value, not by a column, so value 1 returns the end inks themselves.
    for (int i = 0; i < 4; ++i) *inks[i] = mStart[i] + (mEnd[i] - mStart[i]) * GetValue();
}

void GQUICMYKColoredSlider::CMYKToRGB(double c, double m, double y, double k, double& r, double& g, double& b)
{
    // Black takes its share first and the ink darkens what is left: c = 0.5 with k = 0.2 gives 1 −
    // (0.2 + 0.4) = 0.4. With k = 1 all three components are 0.
    r = 1 - (k + (1 - k) * c);
    g = 1 - (k + (1 - k) * m);
    b = 1 - (k + (1 - k) * y);
}

void GQUICMYKColoredSlider::GetColorAt(uchar& red, uchar& green, uchar& blue, unsigned index, unsigned count)
{
    double inks[4];
    // The inks are blended first and converted afterwards, so the strip follows the CMYK mixture
    // and not a straight line in RGB.
    for (int i = 0; i < 4; ++i) inks[i] = Along(mStart[i], mEnd[i], index, count);
    double r, g, b;
    CMYKToRGB(inks[0], inks[1], inks[2], inks[3], r, g, b);
    red = ByteOf(r), green = ByteOf(g), blue = ByteOf(b);
}

GQUIGrayColoredSlider::GQUIGrayColoredSlider(QWidget* parent) : GQUIColoredSlider(parent) {}

void GQUIGrayColoredSlider::SetStartGray(double gray)
{
    mStart = Clamp01(gray);
    // Only marks the image as outdated; the new gradient appears at the next paint, whatever
    // causes it.
    SetGradientDirty();
}

void GQUIGrayColoredSlider::SetEndGray(double gray)
{
    mEnd = Clamp01(gray);
    SetGradientDirty();
}

double GQUIGrayColoredSlider::GetGray() const
{
    // With start 0.2, end 0.6 and value 0.5 this gives 0.4; a start above the end simply runs the
    // other way.
    return mStart + (mEnd - mStart) * GetValue();
}

void GQUIGrayColoredSlider::GrayToRGB(double gray, double& r, double& g, double& b)
{
    r = g = b = gray;
}

void GQUIGrayColoredSlider::GetColorAt(uchar& red, uchar& green, uchar& blue, unsigned index, unsigned count)
{
    red = green = blue = ByteOf(Along(mStart, mEnd, index, count));
}

GQUIRGBColoredSlider::GQUIRGBColoredSlider(QWidget* parent) : GQUIColoredSlider(parent) {}

void GQUIRGBColoredSlider::SetStartColor(double r, double g, double b)
{
    mStart[0] = Clamp01(r), mStart[1] = Clamp01(g), mStart[2] = Clamp01(b);
    SetGradientDirty();
}

void GQUIRGBColoredSlider::SetEndColor(double r, double g, double b)
{
    mEnd[0] = Clamp01(r), mEnd[1] = Clamp01(g), mEnd[2] = Clamp01(b);
    SetGradientDirty();
}

void GQUIRGBColoredSlider::GetColor(double& r, double& g, double& b) const
{
    r = mStart[0] + (mEnd[0] - mStart[0]) * GetValue();
    g = mStart[1] + (mEnd[1] - mStart[1]) * GetValue();
    b = mStart[2] + (mEnd[2] - mStart[2]) * GetValue();
}

void GQUIRGBColoredSlider::GetColorAt(uchar& red, uchar& green, uchar& blue, unsigned index, unsigned count)
{
    // Each component is blended on its own, and clamped ends keep the result within ByteOf's
    // range.
    red = ByteOf(Along(mStart[0], mEnd[0], index, count));
    green = ByteOf(Along(mStart[1], mEnd[1], index, count));
    blue = ByteOf(Along(mStart[2], mEnd[2], index, count));
}
