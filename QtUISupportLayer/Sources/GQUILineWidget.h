// QtUISupportLayer/Sources/GQUILineWidget.h - a horizontal separator line.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUILINEWIDGET_H
#define QTUISUPPORTLAYER_SOURCES_GQUILINEWIDGET_H
#include <QColor>
#include <QWidget>

/// One horizontal line across the widget, of a colour, width and pen style; black, 3 pixels and
/// solid unless set.
class GQUILineWidget : public QWidget
{
public:
    explicit GQUILineWidget(QWidget* parent = nullptr);
    /// A width below 1 gives 3.
    GQUILineWidget(int lineWidth, const QColor& color, QWidget* parent = nullptr);

    /// Ignored below 1.
    void SetLineWidth(int lineWidth);
    int GetLineWidth() const { return mLineWidth; }
    /// Opaque.
    void SetColor(int red, int green, int blue);
    void SetPenStyle(Qt::PenStyle style) { mPenStyle = style; }

    /// Any width; the line width with its lowest bit set as height, so an even width asks for one
    /// pixel more and the line's centre falls on a pixel row.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor mColor = Qt::black;
    int mLineWidth = 3;
    Qt::PenStyle mPenStyle = Qt::SolidLine;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUILINEWIDGET_H
