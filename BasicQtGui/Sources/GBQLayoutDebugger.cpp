// BasicQtGui/Sources/GBQLayoutDebugger.cpp
#include "GBQLayoutDebugger.h"

#include <QEvent>
#include <QGridLayout>
#include <QLayout>
#include <QPainter>
#include <QWidget>

GBQLayoutDebugger::GBQLayoutDebugger(QObject* parent) : QObject(parent) {}

GBQLayoutDebugger::~GBQLayoutDebugger() = default;

// Runs before the widget handles its paint event, so what the widget paints itself lands on top of
// the guides. The base filter returns false, which lets the event go on to the widget.
bool GBQLayoutDebugger::eventFilter(QObject* watched, QEvent* event)
{
    const bool result = QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Paint && watched->isWidgetType()) paintGuides(static_cast<QWidget*>(watched));
    return result;
}

void GBQLayoutDebugger::paintGuides(QWidget* widget)
{
    QPainter painter(widget);
    painter.setPen(Qt::red);
    paintLayoutItem(painter, widget->layout());
    painter.setPen(Qt::blue);
    painter.drawRect(widget->rect());
}

// Walks layouts and widgets recursively, outlining layouts in the current pen and widgets in blue.
// Nested layouts share their widget's coordinates and need no shift; spacers draw nothing.
void GBQLayoutDebugger::paintLayoutItem(QPainter& painter, QLayoutItem* item)
{
    if (!item) return;
    if (QLayout* layout = item->layout()) {
        if (QGridLayout* grid = qobject_cast<QGridLayout*>(layout)) {
            // Saved so that the dotted pen stays with the grid cells.
            painter.save();
            QPen dotted = painter.pen();
            dotted.setStyle(Qt::DotLine);
            painter.setPen(dotted);
            for (int row = 0; row < grid->rowCount(); ++row)
                for (int column = 0; column < grid->columnCount(); ++column)
                    painter.drawRect(grid->cellRect(row, column));
            painter.restore();
        }
        for (int i = 0; i < layout->count(); ++i) paintLayoutItem(painter, layout->itemAt(i));
        painter.drawRect(layout->geometry());
    } else if (QWidget* widget = item->widget()) {
        if (!widget->isVisible()) return;
        painter.save();
        // A child's layout uses the child's own coordinates: with the child at (10, 20), its point
        // (0, 0) is drawn there. The restore below brings back origin and pen for the next
        // sibling.
        painter.translate(widget->pos());
        paintLayoutItem(painter, widget->layout());
        painter.setPen(Qt::blue);
        painter.drawRect(widget->rect());
        painter.restore();
    }
}
