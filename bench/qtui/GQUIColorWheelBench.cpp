// The hue-saturation disc rebuilt and painted for a new brightness, as on every move of a drag
// on the brightness strip, against the same disc filled with Qt's own HSV colours per pixel.
#include "GQUIColorWheel.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

const int cSide = 100;

void BM_HSPaneRebuild_Ours(benchmark::State& state)
{
    GQUIHSPane pane(nullptr);
    pane.resize(cSide, cSide);
    QImage target(cSide, cSide, QImage::Format_ARGB32);
    int step = 0;
    for (auto _ : state) {
        GScreenColor color;
        // The brightness runs from 0 to 1 in 100 steps and starts over: step 99 gives 1, step 100
        // gives 0. Consecutive iterations thus always differ, so a disc kept from the previous one
        // would not fit.
        color.SetHSV(0.3, 0.6, (step++ % 100) / 99.0);
        pane.SetColor(color);
        // Paints the widget straight into the image, without a window on the screen.
        pane.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations() * cSide * cSide);
}

void BM_HSPaneRebuild_Peer(benchmark::State& state)
{
    QImage disc(cSide, cSide, QImage::Format_ARGB32);
    QImage target(cSide, cSide, QImage::Format_ARGB32);
    int step = 0;
    for (auto _ : state) {
        const double value = (step++ % 100) / 99.0;
        // (100 - 6) / 2 = 47, which leaves a margin of 3 pixels around the disc.
        const double radius = (cSide - 6) / 2.0;
        for (int y = 0; y < cSide; ++y) {
            // ARGB32 stores each pixel as one 32-bit QRgb, which allows the cast.
            auto* row = reinterpret_cast<QRgb*>(disc.scanLine(y));
            for (int x = 0; x < cSide; ++x) {
                // Measured from the pixel's centre in units of the radius, with y turned to point
                // up. For x = 0 this gives (0.5 - 50) / 47, about -1.05, just outside the disc.
                const double cx = (x + 0.5 - cSide / 2.0) / radius, cy = (cSide / 2.0 - y - 0.5) / radius;
                const double saturation = std::sqrt(cx * cx + cy * cy);
                if (saturation > 1) {
                    row[x] = qRgba(255, 255, 255, 0);
                    continue;
                }
                double hue = std::atan2(cy, cx) / (2 * M_PI);
                // atan2 gives -0.5 to 0.5 of a turn, while fromHsvF wants 0 to 1: straight down,
                // -0.25 becomes 0.75.
                if (hue < 0) hue += 1;
                row[x] = QColor::fromHsvF(hue, saturation, value).rgb();
            }
        }
        QPainter painter(&target);
        painter.drawImage(0, 0, disc);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations() * cSide * cSide);
}

BENCHMARK(BM_HSPaneRebuild_Ours)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HSPaneRebuild_Peer)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
