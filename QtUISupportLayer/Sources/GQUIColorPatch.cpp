// QtUISupportLayer/Sources/GQUIColorPatch.cpp
#include "GQUIColorPatch.h"

#include "GQStringSupport.h"
#include "GQUIModalScope.h"
#include "GQUISupport.h"
#include "GQUIWinWidget.h"
#include "GQtUISupportLayer.h"

#include <QColorDialog>
#include <QPainter>

// Lets the user pick a colour in a modal dialog, and paints a patch that keeps such a colour. A
// double click passes the patch's title and colour to the dialog function and stores the answer if
// it differs. Colours are held as QColor for painting and converted to GScreenColor at the
// interface.
GScreenColor GQUIChooseColor(const GString& title, const GScreenColor& initial)
{
    QColorDialog dialog(GQtUISupportLayer::GetMainWindowWrapper());
    dialog.setWindowTitle(GQStringSupport::ToQString(title));
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    dialog.setCurrentColor(GQUISupport::ToQColor(initial));
    QColor selected;
    {
        GQUIModalScope modal(&dialog);
        dialog.exec();
        selected = dialog.selectedColor();
    }
    // A cancelled dialog leaves selectedColor invalid, which selects the initial colour.
    return selected.isValid() ? GQUISupport::ToScreenColor(selected) : initial;
}

GQUIColorPatch::GQUIColorPatch(const GString& title, int minimumWidth, int minimumHeight)
    : QFrame(nullptr), mMinimumSizeHint(minimumWidth, minimumHeight), mTitle(title)
{
}

void GQUIColorPatch::SetSizeHint(const QSize& size)
{
    mSizeHint = size;
    // Tells the parent layout that the hint changed, so that it asks for it again.
    updateGeometry();
}

GScreenColor GQUIColorPatch::GetColor() const
{
    return GQUISupport::ToScreenColor(mColor);
}

void GQUIColorPatch::SetColor(const GScreenColor& color)
{
    // The validity test lets the first colour through even if it equals what an invalid QColor
    // converts to.
    if (mColor.isValid() && color == GetColor()) return;
    mColor = GQUISupport::ToQColor(color);
    Q_EMIT ColorChanged();
    update();
}

void GQUIColorPatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), mColor);
}

void GQUIColorPatch::mouseDoubleClickEvent(QMouseEvent*)
{
    const GScreenColor current = GetColor();
    const GScreenColor chosen = GQUIChooseColor(mTitle, current);
    if (!(chosen == current)) {
        mColor = GQUISupport::ToQColor(chosen);
        Q_EMIT ColorChanged();
        update();
    }
    Q_EMIT ColorChanged();
    update();
}
