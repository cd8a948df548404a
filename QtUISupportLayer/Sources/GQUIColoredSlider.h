// QtUISupportLayer/Sources/GQUIColoredSlider.h - horizontal strips showing a colour gradient with
// a dragged marker whose position is a value from 0 to 1; CMYK, grey and RGB gradients.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUICOLOREDSLIDER_H
#define QTUISUPPORTLAYER_SOURCES_GQUICOLOREDSLIDER_H
#include <QColor>
#include <QImage>
#include <QWidget>

class QPainter;

/// What the coloured and the opacity sliders share: the mouse's mapping and the marker.
namespace GQUISliderMarker {

/// 0 left of x = 5, 1 right of width − 5, (x − 5) / (width − 10) between.
double ValueAt(int x, int width);
/// The marker of strip column `column`: a line from `lineTop` to the widget's bottom and a box
/// from `boxTop` to `boxBottom` filled with the colour under it, outlined in a contrasting colour
/// (dark grey when disabled).
void Draw(QPainter& painter, int column, int lineTop, int boxTop, int boxBottom, int height, const QColor& fill,
          bool enabled);

} // namespace GQUISliderMarker

/// The strip is QRect(5, 1, width − 6, height − 2); its image is built once per column and kept
/// until the strip's size or the end colours change. The left button presses or drags the
/// marker; a release emits the value once more.
class GQUIColoredSlider : public QWidget
{
    Q_OBJECT

public:
    explicit GQUIColoredSlider(QWidget* parent);

    /// Clamped to [0, 1]; repaints and emits ValueChanged.
    void SetValue(double value);
    double GetValue() const { return mValue; }
    bool IsDragging() const { return mDragging; }

    /// The colour of strip column `index` of `count`.
    virtual void GetColorAt(uchar& red, uchar& green, uchar& blue, unsigned index, unsigned count) = 0;

Q_SIGNALS:
    void ValueChanged(double value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    /// For subclasses whose end colours changed: the image is rebuilt at the next paint.
    void SetGradientDirty() { mGradientDirty = true; }

private:
    bool mGradientDirty = false;
    double mValue = 0;
    QImage mGradient;
    bool mDragging = false;
};

class GQUICMYKColoredSlider : public GQUIColoredSlider
{
public:
    explicit GQUICMYKColoredSlider(QWidget* parent);

    /// Each ink clamped to [0, 1]; no repaint is asked for.
    void SetStartColor(double c, double m, double y, double k);
    void SetEndColor(double c, double m, double y, double k);
    /// The inks under the marker.
    void GetColor(double& c, double& m, double& y, double& k) const;
    static void CMYKToRGB(double c, double m, double y, double k, double& r, double& g, double& b);

    void GetColorAt(uchar& red, uchar& green, uchar& blue, unsigned index, unsigned count) override;

private:
    double mStart[4] = {0, 0, 0, 0};
    double mEnd[4] = {1, 1, 1, 1};
};

class GQUIGrayColoredSlider : public GQUIColoredSlider
{
public:
    explicit GQUIGrayColoredSlider(QWidget* parent);

    void SetStartGray(double gray);
    void SetEndGray(double gray);
    double GetGray() const;
    static void GrayToRGB(double gray, double& r, double& g, double& b);

    void GetColorAt(uchar& red, uchar& green, uchar& blue, unsigned index, unsigned count) override;

private:
    double mStart = 0;
    double mEnd = 1;
};

class GQUIRGBColoredSlider : public GQUIColoredSlider
{
public:
    explicit GQUIRGBColoredSlider(QWidget* parent);

    void SetStartColor(double r, double g, double b);
    void SetEndColor(double r, double g, double b);
    void GetColor(double& r, double& g, double& b) const;

    void GetColorAt(uchar& red, uchar& green, uchar& blue, unsigned index, unsigned count) override;

private:
    double mStart[3] = {0, 0, 0};
    double mEnd[3] = {1, 1, 1};
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUICOLOREDSLIDER_H
