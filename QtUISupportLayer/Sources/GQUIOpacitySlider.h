// QtUISupportLayer/Sources/GQUIOpacitySlider.h - a strip of black fading in over a checkerboard
// with a dragged marker: the opacity from 0 (left) to 1 (right).
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIOPACITYSLIDER_H
#define QTUISUPPORTLAYER_SOURCES_GQUIOPACITYSLIDER_H
#include <QImage>
#include <QWidget>

/// The strip is QRect(5, 5, width − 6, height − 6): 6 × 6 squares of shades 255 and 125 darkening
/// linearly to black. The left button presses or drags the marker.
class GQUIOpacitySlider : public QWidget
{
    Q_OBJECT

public:
    explicit GQUIOpacitySlider(QWidget* parent);

    /// Stored as given (callers pass values in [0, 1]); repaints and emits ValueChanged.
    void SetValue(double value);
    double GetValue() const { return mValue; }

    /// The grey of column `index` of `count` for a square of the given shade.
    virtual void GetColorAt(uchar& red, uchar& green, uchar& blue, unsigned index, unsigned count, int shade);

Q_SIGNALS:
    void ValueChanged(double inValue);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double mValue = 0;
    QImage mGradient;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIOPACITYSLIDER_H
