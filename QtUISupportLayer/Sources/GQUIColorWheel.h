// QtUISupportLayer/Sources/GQUIColorWheel.h - an HSV colour editor: a hue-saturation disc, a
// brightness strip and rows of sliders and entries for the three components.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUICOLORWHEEL_H
#define QTUISUPPORTLAYER_SOURCES_GQUICOLORWHEEL_H
#include "GScreenColor.h"

#include <QImage>
#include <QWidget>

class GQUISliderGrid;

/// What the disc and the strip share: a colour whose picture is cached until it is set again,
/// and a left-button press or drag inside the pane (while interactive) that picks a colour.
class GQUIColorPane : public QWidget
{
    Q_OBJECT

public:
    /// Stores the colour; the picture is rebuilt at the next paint.
    void SetColor(const GScreenColor& color);
    const GScreenColor& GetColor() const { return mColor; }
    void SetInteractive(bool interactive) { mInteractive = interactive; }

Q_SIGNALS:
    void ValueChanged();

protected:
    /// A pane of the picture's size.
    GQUIColorPane(QWidget* parent, int width, int height);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    /// Sets the colour for a point of the pane and emits ValueChanged.
    virtual void TakePosition(const QPoint& position) = 0;

    QImage mImage;
    bool mImageValid = false;
    GScreenColor mColor;

private:
    bool mTracking = false;
    bool mInteractive = true;
};

/// A 100 × 100 disc: the angle is the hue, the distance from the centre the saturation, drawn at
/// the colour's brightness.
class GQUIHSPane : public GQUIColorPane
{
    Q_OBJECT

public:
    explicit GQUIHSPane(QWidget* parent);

    /// Hue and saturation of an image pixel; saturation capped at 1.
    static void HueSaturationAt(int x, int y, int width, int height, double& hue, double& saturation);

protected:
    void paintEvent(QPaintEvent* event) override;
    void TakePosition(const QPoint& position) override;

private:
    void BuildImage();
};

/// A 16 × 100 strip from the colour's hue and saturation at full brightness (top) to black.
class GQUIVPane : public GQUIColorPane
{
    Q_OBJECT

public:
    explicit GQUIVPane(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void TakePosition(const QPoint& position) override;

private:
    void BuildImage();
};

/// The disc, the strip and a grid of hue (signed degrees), saturation and brightness (per cent)
/// kept in step; each change by the user or by SetColor emits ValueChanged once, with the final
/// colour.
class GQUIColorWheel : public QWidget
{
    Q_OBJECT

public:
    explicit GQUIColorWheel(QWidget* parent);

    /// Emits ValueChanged once when a grid row changes; the same colour again changes nothing.
    void SetColor(const GScreenColor& color);
    const GScreenColor& GetColor() const { return mColor; }
    /// White panes and empty entries.
    void Clear();

    GQUIHSPane* GetHSPane() const { return mHSPane; }
    GQUIVPane* GetVPane() const { return mVPane; }
    GQUISliderGrid* GetGrid() const { return mGrid; }

Q_SIGNALS:
    void ValueChanged();

private Q_SLOTS:
    void HSPaneChanged();
    void VPaneChanged();
    void ColorChanged();

private:
    /// Feeds the colour to the grid's rows without its notifications; true when a row changed.
    bool SetGridRows(const GScreenColor& color);
    void RepaintPanes(const GScreenColor& color);

    GScreenColor mColor;
    GQUIHSPane* mHSPane;
    GQUIVPane* mVPane;
    GQUISliderGrid* mGrid;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUICOLORWHEEL_H
