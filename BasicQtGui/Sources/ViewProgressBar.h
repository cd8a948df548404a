// BasicQtGui/Sources/ViewProgressBar.h - a card item of a segmented bar with a percentage.
#ifndef BASICQTGUI_SOURCES_VIEWPROGRESSBAR_H
#define BASICQTGUI_SOURCES_VIEWPROGRESSBAR_H
#include "ViewWidgetBase.h"

#include <QString>

/// Segments 10 px apart in the highlight colour, the percentage after them; a value outside 0 to 1
/// leaves the outline alone, and a text set with setText replaces the bar.
class ViewProgressBar : public ViewWidgetBase
{
    Q_OBJECT

public:
    explicit ViewProgressBar(QWidget* owner);

    void setPercent(double percent) { value(static_cast<float>(percent / 100)); }
    void setText(const QString& text);
    float progress() const { return mValue; }
    QString text() const { return mText; }
    int segments() const { return static_cast<int>((mWidth - 20) / 10); }
    void paint(QPainter* painter) override;

public Q_SLOTS:
    /// A percentage, not clamped.
    void value(int val);
    /// A fraction, clamped to 0 to 1.
    void value(float val);

private:
    bool mShowBar = true;
    float mValue = 0;
    QString mText;
};

#endif // BASICQTGUI_SOURCES_VIEWPROGRESSBAR_H
