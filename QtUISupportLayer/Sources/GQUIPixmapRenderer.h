// QtUISupportLayer/Sources/GQUIPixmapRenderer.h - GDI drawing into a Qt pixmap.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIPIXMAPRENDERER_H
#define QTUISUPPORTLAYER_SOURCES_GQUIPIXMAPRENDERER_H

#include <windows.h>
#include <wingdi.h>

class QPixmap;
class QWidget;

/// An off-screen bitmap compatible with a widget's device context, for code that paints with GDI
/// calls; the bitmap becomes the target pixmap when the renderer is destroyed. Without drawing
/// the pixmap holds the bitmap's initial content. UI thread only.
class GQUIPixmapRenderer
{
public:
    /// The widget (null: the screen) and the pixmap must outlive the renderer.
    GQUIPixmapRenderer(QWidget* widget, QPixmap* target, int width, int height);
    virtual ~GQUIPixmapRenderer();
    GQUIPixmapRenderer(const GQUIPixmapRenderer&) = delete;
    GQUIPixmapRenderer& operator=(const GQUIPixmapRenderer&) = delete;

    /// The memory context, for the caller's GDI drawing.
    HDC GetDC() const { return mMemoryDC; }
    /// Fills the whole bitmap with one colour (0..255 each).
    void Fill(int red, int green, int blue);

private:
    QWidget* mWidget;
    QPixmap* mTarget;
    int mWidth;
    int mHeight;
    HDC mWidgetDC;
    HDC mMemoryDC;
    HBITMAP mBitmap;
    HGDIOBJ mPreviousObject;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIPIXMAPRENDERER_H
