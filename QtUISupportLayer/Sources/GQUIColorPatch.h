// QtUISupportLayer/Sources/GQUIColorPatch.h - a rectangle of one colour that a double click
// changes through the colour dialog.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUICOLORPATCH_H
#define QTUISUPPORTLAYER_SOURCES_GQUICOLORPATCH_H
#include "GScreenColor.h"
#include "GString.h"

#include <QColor>
#include <QFrame>
#include <QSize>

/// Runs the non-native colour dialog over the host's main window as one modal run; the chosen
/// colour, or `initial` when the dialog was cancelled.
GScreenColor GQUIChooseColor(const GString& title, const GScreenColor& initial);

/// The colour is invalid until set. A double click opens the dialog; afterwards ColorChanged is
/// emitted once more whether or not the colour changed (so twice for a new colour).
class GQUIColorPatch : public QFrame
{
    Q_OBJECT

public:
    GQUIColorPatch(const GString& title, int minimumWidth, int minimumHeight);

    QSize sizeHint() const override { return mSizeHint; }
    QSize minimumSizeHint() const override { return mMinimumSizeHint; }
    void SetSizeHint(const QSize& size);

    GScreenColor GetColor() const;
    /// A colour equal to the current one (within the colour's tolerance) changes nothing.
    void SetColor(const GScreenColor& color);

Q_SIGNALS:
    void ColorChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QColor mColor;
    QSize mSizeHint{-1, -1};
    QSize mMinimumSizeHint;
    GString mTitle;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUICOLORPATCH_H
