/*
 * Raises the width of a message box through a zero-height spacer in the grid layout that
 * QMessageBox builds. A text is measured line by line, its widest line becomes a minimum width,
 * and the spacer in the current grid is then found and widened, or created.
 */
#include "GBQMessageBox.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QStringList>

#include <algorithm>

namespace {

/// Tells the box's own spacer from the ones Qt puts into the grid.
class GBQWidthSpacer : public QSpacerItem
{
public:
    explicit GBQWidthSpacer(int width) : QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum) {}
};

} // namespace

GBQMessageBox::GBQMessageBox(QWidget* parent) : QMessageBox(parent) {}

GBQMessageBox::GBQMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                             QWidget* parent, Qt::WindowFlags flags)
    : QMessageBox(icon, title, text, buttons, parent, flags)
{
}

QSpacerItem* GBQMessageBox::widthSpacer() const
{
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid) return nullptr;
    for (int i = 0; i < grid->count(); ++i)
        if (auto* spacer = dynamic_cast<GBQWidthSpacer*>(grid->itemAt(i))) return spacer;
    return nullptr;
}

void GBQMessageBox::setMinimumTextWidth(int width)
{
    mMinimumTextWidth = std::max(mMinimumTextWidth, width);
    if (QSpacerItem* spacer = widthSpacer()) {
        if (spacer->sizeHint().width() < mMinimumTextWidth) {
            spacer->changeSize(mMinimumTextWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
            // Changing the spacer's size does not make the grid drop its cached sizes; without
            // this the old width would stay in use.
            layout()->invalidate();
        }
        return;
    }
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid) return;
    // rowCount() is one past the last row, so the spacer gets a row of its own. The grid takes
    // ownership of it.
    grid->addItem(new GBQWidthSpacer(mMinimumTextWidth), grid->rowCount(), 1, 1, 1);
}

void GBQMessageBox::fitToText(const QString& text)
{
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // A widest line of 300 pixels asks for 350; a text with only empty lines asks for nothing.
    if (widest > 0) setMinimumTextWidth(widest + 50);
}
