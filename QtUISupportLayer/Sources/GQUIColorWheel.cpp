// QtUISupportLayer/Sources/GQUIColorWheel.cpp
#include "GQUIColorWheel.h"

#include "GQStringSupport.h"
#include "GQUISliderGrid.h"
#include "GStringPool.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

// The wheel's angles use this rounded value of π throughout.
const double cPi = 3.141593;
const double cTwoPi = 6.283186;
const double cHalfPi = 1.5707965;
// Margin in pixels between the disc's picture and the image edge; the drawing, the picking and the
// marker all have to use the same one.
const int cBorder = 3;

const int32_t cHueLabel = 11010021;
const int32_t cDegrees = 11010022;
const int32_t cSaturationLabel = 11010023;
const int32_t cBrightnessLabel = 11010024;
const int32_t cPercent = 19;

/// In (−π, π]; vectors near an axis get the axis's angle.
double AngleOf(double x, double y)
{
    // Near the vertical axis the angle is fixed at a quarter turn up or down; the centre, which
    // has no angle, gets 0.
    if (std::fabs(x) < 0.0001) {
        if (std::fabs(y) < 0.0001) return 0;
        return y < 0 ? -cHalfPi : cHalfPi;
    }
    // Just below the negative x axis atan2 would give nearly −π; this keeps the result at +π.
    if (std::fabs(y) < 0.0001) return x < 0 ? cPi : 0;
    return std::atan2(y, x);
}

QRgb OpaqueOf(const GScreenColor& color)
{
    // qRgb sets full alpha, so the colour's own alpha plays no part in the pictures.
    return qRgb(color.GetRedIntValue(), color.GetGreenIntValue(), color.GetBlueIntValue());
}

double ValueOf(const GScreenColor& color)
{
    double hue = 0, saturation = 0, value = 0;
    color.GetHSV(hue, saturation, value);
    return value;
}

/// The hue as the grid's signed angle: above one half it counts backwards from 360.
double SignedDegrees(double hue)
{
    // For example 0.25 gives 90, 0.5 gives 180 and 0.75 gives −90. ColorChanged does the reverse.
    return hue > 0.5 ? (hue - 1) * 360 : hue * 360;
}

} // namespace

GQUIColorPane::GQUIColorPane(QWidget* parent, int width, int height)
    : QWidget(parent), mImage(width, height, QImage::Format_ARGB32)
{
    setMinimumSize(width, height);
}

void GQUIColorPane::SetColor(const GScreenColor& color)
{
    mColor = color;
    // No repaint is asked for here; the caller follows with update(), as RepaintPanes does.
    mImageValid = false;
}

void GQUIColorPane::mousePressEvent(QMouseEvent* event)
{
    if (!mInteractive) return;
    if (!rect().contains(event->pos())) {
        mTracking = false;
        return;
    }
    // A press with another button ends tracking, so later moves pick nothing until the next left
    // press.
    mTracking = event->button() == Qt::LeftButton;
    if (mTracking) TakePosition(event->pos());
}

void GQUIColorPane::mouseMoveEvent(QMouseEvent* event)
{
    // There is no bounds test: a drag that began inside may leave the pane, and TakePosition
    // limits what it yields. The comparison is exact, so holding a second button pauses picking.
    if (mTracking && event->buttons() == Qt::LeftButton) TakePosition(event->pos());
}

GQUIHSPane::GQUIHSPane(QWidget* parent) : GQUIColorPane(parent, 100, 100) {}

// Turns the pixel's centre into coordinates from −1 to 1 about the disc's centre, with y pointing
// up so that hue grows anticlockwise. In a 100 × 100 image rW and rH are 47; pixel (96, 49) gives
// cx = 46.5 / 47 and cy = 0.5 / 47, hence a saturation of about 0.99 and a hue of about 0.002.
void GQUIHSPane::HueSaturationAt(int x, int y, int width, int height, double& hue, double& saturation)
{
    const int rW = (width - 2 * cBorder) / 2, rH = (height - 2 * cBorder) / 2;
    const double cx = ((x - cBorder + 0.5) - rW) / rW;
    const double cy = ((height - y - cBorder - 0.5) - rH) / rH;
    saturation = std::min(1.0, std::sqrt(cx * cx + cy * cy));
    hue = AngleOf(cx, cy) / cTwoPi;
    if (hue > 1) hue -= 1;
    // Angles in the lower half are negative: straight down is −0.25 and becomes 0.75.
    if (hue < 0) hue += 1;
    if (hue < 0) hue = 0;
}

void GQUIHSPane::BuildImage()
{
    const int w = mImage.width(), h = mImage.height();
    // One brightness serves the whole disc, so the picture depends on nothing else of mColor.
    const double value = ValueOf(mColor);
    const QRgb clear = qRgba(255, 255, 255, 0);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(mImage.scanLine(y));
        for (int x = 0; x < w; ++x) {
            row[x] = clear;
            // Pixels in the margin, and below those beyond the radius (47 for a width of 100),
            // stay transparent and let the background show.
            if (y < cBorder || y > h - cBorder || x < cBorder || x > w - cBorder) continue;
            const int dy = h / 2 - y, dx = w / 2 - x;
            if (std::sqrt(double(dy * dy + dx * dx)) > (w - 2 * cBorder) * 0.5) continue;
            double hue = 0, saturation = 0;
            HueSaturationAt(x, y, w, h, hue, saturation);
            GScreenColor color;
            color.SetHSV(hue, saturation, value);
            row[x] = OpaqueOf(color);
        }
    }
    mImageValid = true;
}

void GQUIHSPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!mImageValid) BuildImage();
    const int w = mImage.width(), h = mImage.height();
    painter.drawImage(QRect(0, 0, w, h), mImage);
    double hue = 0, saturation = 0, value = 0;
    mColor.GetHSV(hue, saturation, value);
    const int rW = (w - 2 * cBorder) / 2, rH = (h - 2 * cBorder) / 2;
    const double a = hue * cTwoPi;
    // The inverse of HueSaturationAt, turning hue and saturation back into a pixel. In a 100 × 100
    // image hue 0 with saturation 1 gives px = 97 and py = 50, the right-hand end of the disc.
    const int px = int(rW + std::cos(a) * saturation * rW - 0.5 + cBorder + 1);
    const int py = int(h - (rH + saturation * std::sin(a) * rH + 0.5) - cBorder + 1);
    painter.setPen(Qt::white);
    painter.drawRect(QRect(px - 2, py - 2, 3, 3));
    painter.fillRect(QRect(px - 2, py - 2, 3, 3), Qt::black);
}

void GQUIHSPane::TakePosition(const QPoint& position)
{
    double hue = 0, saturation = 0;
    HueSaturationAt(position.x(), position.y(), mImage.width(), mImage.height(), hue, saturation);
    // Brightness is carried over, so the disc's cached picture stays valid and only the marker has
    // to move.
    mColor.SetHSV(hue, saturation, ValueOf(mColor));
    Q_EMIT ValueChanged();
}

GQUIVPane::GQUIVPane(QWidget* parent) : GQUIColorPane(parent, 16, 100) {}

void GQUIVPane::BuildImage()
{
    double hue = 0, saturation = 0, value = 0;
    mColor.GetHSV(hue, saturation, value);
    const int h = mImage.height();
    for (int y = 0; y < h; ++y) {
        GScreenColor color;
        // Dividing by h − 1 makes both ends exact: in 100 rows, row 0 gets brightness 1 and row 99
        // gets 0.
        color.SetHSV(hue, saturation, double(h - 1 - y) / (h - 1));
        const QRgb pixel = OpaqueOf(color);
        auto* row = reinterpret_cast<QRgb*>(mImage.scanLine(y));
        std::fill(row, row + mImage.width(), pixel);
    }
    mImageValid = true;
}

void GQUIVPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!mImageValid) BuildImage();
    const int w = mImage.width(), h = mImage.height();
    painter.drawImage(QRect(0, 0, w, h), mImage);
    // The black bar covers rows d − 2 to d, so its middle, d − 1, is the row BuildImage painted
    // for this brightness. With 100 rows, brightness 1 gives d = 1 and middle row 0; brightness 0
    // gives d = 100 and middle row 99.
    const int d = h - int((h - 1) * ValueOf(mColor));
    painter.setPen(Qt::white);
    painter.drawRect(QRect(0, d - 3, w, 4));
    painter.fillRect(QRect(1, d - 2, w - 2, 3), Qt::black);
}

void GQUIVPane::TakePosition(const QPoint& position)
{
    double hue = 0, saturation = 0, value = 0;
    mColor.GetHSV(hue, saturation, value);
    const int h = mImage.height();
    // A drag may run past the strip: y = −10 gives 109 / 99, which is held at 1. Hue and
    // saturation are kept, so the strip's own picture stays valid.
    mColor.SetHSV(hue, saturation, std::clamp(double(h - 1 - position.y()) / (h - 1), 0.0, 1.0));
    Q_EMIT ValueChanged();
}

GQUIColorWheel::GQUIColorWheel(QWidget* parent)
    : QWidget(parent), mHSPane(new GQUIHSPane(this)), mVPane(new GQUIVPane(this)), mGrid(new GQUISliderGrid(this, 3))
{
    struct Row
    {
        int32_t label;
        double minimum, maximum, displayMinimum, displayMaximum;
        int32_t unit;
    };
    // Hue is shown as it is stored, while saturation and brightness are held as 0 to 1 and shown
    // as 0 to 100. The hue range stops short of −180, which would be the same hue as 180.
    const Row rows[] = {
        {cHueLabel, -179.99, 180, -179.99, 180, cDegrees},
        {cSaturationLabel, 0, 1, 0, 100, cPercent},
        {cBrightnessLabel, 0, 1, 0, 100, cPercent},
    };
    for (int r = 0; r < 3; ++r) {
        mGrid->SetLabel(GStringPool::GetString(rows[r].label), r);
        mGrid->SetRange(rows[r].minimum, rows[r].maximum, 100, r);
        mGrid->SetDisplayRange(rows[r].displayMinimum, rows[r].displayMaximum, r);
        mGrid->SetUnit(GStringPool::GetString(rows[r].unit), r);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mHSPane, 0);
    layout->addWidget(mVPane, 0);
    layout->addWidget(mGrid, 1);
    // Connected after the rows are set up, so nothing the grid emits during the set-up reaches
    // ColorChanged.
    connect(mGrid, &GQUISliderGrid::SliderGridChanged, this, &GQUIColorWheel::ColorChanged);
    connect(mHSPane, &GQUIHSPane::ValueChanged, this, &GQUIColorWheel::HSPaneChanged);
    connect(mVPane, &GQUIVPane::ValueChanged, this, &GQUIColorWheel::VPaneChanged);
}

bool GQUIColorWheel::SetGridRows(const GScreenColor& color)
{
    double hue = 0, saturation = 0, value = 0;
    color.GetHSV(hue, saturation, value);
    // The grid's own notifications would recolour the wheel from half-set rows.
    const QSignalBlocker blocker(mGrid);
    // Changes are judged on what the grid returns before and after, not on the colour passed in,
    // so a difference the grid does not keep counts as none.
    const double before[3] = {mGrid->GetValue(0), mGrid->GetValue(1), mGrid->GetValue(2)};
    mGrid->SetValue(SignedDegrees(hue), 0);
    mGrid->SetValue(saturation, 1);
    mGrid->SetValue(value, 2);
    bool changed = false;
    for (int r = 0; r < 3; ++r) changed = changed || mGrid->GetValue(r) != before[r];
    return changed;
}

void GQUIColorWheel::RepaintPanes(const GScreenColor& color)
{
    mHSPane->SetColor(color);
    mVPane->SetColor(color);
    mHSPane->update();
    mVPane->update();
}

void GQUIColorWheel::HSPaneChanged()
{
    mColor = mHSPane->GetColor();
    // The disc already holds the picked colour and its brightness is unchanged, so a repaint is
    // enough; the strip needs SetColor because its picture depends on hue and saturation.
    mHSPane->update();
    mVPane->SetColor(mColor);
    mVPane->update();
    SetGridRows(mColor);
    Q_EMIT ValueChanged();
}

void GQUIColorWheel::VPaneChanged()
{
    mColor = mVPane->GetColor();
    // The disc is drawn at the colour's brightness, so a new brightness needs a new picture.
    mHSPane->SetColor(mColor);
    mHSPane->update();
    mVPane->update();
    SetGridRows(mColor);
    Q_EMIT ValueChanged();
}

void GQUIColorWheel::ColorChanged()
{
    double hue = mGrid->GetValue(0) / 360;
    if (hue > 1) hue = 1;
    // Undoes SignedDegrees: −90 gives −0.25 and then 0.75, while 180 gives 0.5.
    if (hue < 0) hue += 1;
    if (hue < 0) hue = 0;
    mColor.SetHSV(hue, mGrid->GetValue(1), mGrid->GetValue(2));
    RepaintPanes(mColor);
    Q_EMIT ValueChanged();
}

void GQUIColorWheel::SetColor(const GScreenColor& color)
{
    mColor = color;
    const bool changed = SetGridRows(color);
    // The panes take the colour even if no row changed, and before the signal, so a listener finds
    // all the parts in step.
    RepaintPanes(mColor);
    if (changed) Q_EMIT ValueChanged();
}

void GQUIColorWheel::Clear()
{
    mColor = GScreenColor(1.0, 1.0, 1.0);
    RepaintPanes(mColor);
    {
        // Without the blocker, a notification from a half-cleared grid could run ColorChanged and
        // replace the white set above with the rows' values.
        const QSignalBlocker blocker(mGrid);
        for (int r = 0; r < 3; ++r) mGrid->Clear(r);
    }
    Q_EMIT ValueChanged();
}
