// A 1,000-pixel RGB slider resized (so its gradient is rebuilt) and painted, against a linear
// gradient fill of the same strip, as a plain Qt program would draw it.
#include "GQUIColoredSlider.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

const int cWidth = 1000;
const int cHeight = 24;

void BM_SliderGradient_Ours(benchmark::State& state)
{
    GQUIRGBColoredSlider slider(nullptr);
    slider.SetStartColor(0.1, 0.9, 0.3);
    slider.SetEndColor(0.8, 0.2, 1);
    QImage target(cWidth, cHeight, QImage::Format_RGB32);
    int width = cWidth;
    for (auto _ : state) {
        // Alternating widths: every paint rebuilds the strip.
        width = width == cWidth ? cWidth - 1 : cWidth;
        slider.resize(width, cHeight);
        slider.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations() * cWidth * cHeight);
}

void BM_SliderGradient_Peer(benchmark::State& state)
{
    QImage target(cWidth, cHeight, QImage::Format_RGB32);
    int width = cWidth;
    for (auto _ : state) {
        width = width == cWidth ? cWidth - 1 : cWidth;
        const QRect strip(5, 1, width - 6, cHeight - 2);
        QLinearGradient gradient(strip.topLeft(), strip.topRight());
        gradient.setColorAt(0, QColor::fromRgbF(0.1, 0.9, 0.3));
        gradient.setColorAt(1, QColor::fromRgbF(0.8, 0.2, 1));
        QPainter painter(&target);
        painter.setPen(Qt::black);
        painter.drawRect(QRect(4, 0, width - 5, cHeight - 1));
        painter.fillRect(strip, gradient);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations() * cWidth * cHeight);
}

BENCHMARK(BM_SliderGradient_Ours)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SliderGradient_Peer)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
