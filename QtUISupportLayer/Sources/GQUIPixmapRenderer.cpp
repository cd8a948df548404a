// QtUISupportLayer/Sources/GQUIPixmapRenderer.cpp
#include "GQUIPixmapRenderer.h"

#include <QPixmap>
#include <QWidget>

#include <w32gdiimage.h>

namespace {

// Lets GDI code paint into an off-screen bitmap and turns the result into a Qt pixmap:
// construction sets up the bitmap, Fill and the caller draw on it, and destruction converts it and
// frees the handles.
HWND HandleOf(QWidget* widget)
{
    return widget ? reinterpret_cast<HWND>(static_cast<uintptr_t>(widget->winId())) : nullptr;
}

} // namespace

// The bitmap is made from the widget's context, since a new memory context would yield a
// monochrome one.
GQUIPixmapRenderer::GQUIPixmapRenderer(QWidget* widget, QPixmap* target, int width, int height)
    : mWidget(widget), mTarget(target), mWidth(width), mHeight(height), mWidgetDC(::GetDC(HandleOf(widget))),
      mMemoryDC(CreateCompatibleDC(mWidgetDC)), mBitmap(CreateCompatibleBitmap(mWidgetDC, width, height)),
      mPreviousObject(SelectObject(mMemoryDC, mBitmap))
{
}

GQUIPixmapRenderer::~GQUIPixmapRenderer()
{
    *mTarget = QPixmap::fromImage(W32BitmapImage(mBitmap));
    SelectObject(mMemoryDC, mPreviousObject);
    // DeleteObject fails on a bitmap that is still selected, hence the SelectObject before it.
    DeleteObject(mBitmap);
    DeleteDC(mMemoryDC);
    ReleaseDC(HandleOf(mWidget), mWidgetDC);
}

void GQUIPixmapRenderer::Fill(int red, int green, int blue)
{
    const RECT rect{0, 0, mWidth, mHeight};
    HBRUSH brush = CreateSolidBrush(RGB(red, green, blue));
    FillRect(mMemoryDC, &rect, brush);
    DeleteObject(brush);
}
