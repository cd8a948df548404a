// BasicQtGui/Sources/GBQLayoutDebugger.h - a developer aid that draws the geometry of Qt layouts
// on every widget.
#ifndef BASICQTGUI_SOURCES_GBQLAYOUTDEBUGGER_H
#define BASICQTGUI_SOURCES_GBQLAYOUTDEBUGGER_H
#include <QObject>

class QLayoutItem;
class QPainter;
class QWidget;

/// Installed as an event filter (of the application, for every widget), it paints on each
/// widget before the widget paints itself: red outlines for layouts, dotted red ones for the
/// cells of grid layouts, blue ones for widgets. It never consumes an event, so what a widget
/// paints covers the guides. For development only: every paint walks the widget's layouts.
class GBQLayoutDebugger : public QObject
{
    Q_OBJECT

public:
    explicit GBQLayoutDebugger(QObject* parent = nullptr);
    ~GBQLayoutDebugger() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    /// The guides of the widget's layout subtree, in its own coordinates.
    static void paintGuides(QWidget* widget);
    static void paintLayoutItem(QPainter& painter, QLayoutItem* item);
};

#endif // BASICQTGUI_SOURCES_GBQLAYOUTDEBUGGER_H
