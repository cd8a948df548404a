// 100,000 determinate progress steps: through the progress window, which sets its bar once per
// thousandth of the range but repaints on every step, against a bare progress bar that is set
// and repainted on every step, as a plain Qt program would show progress.
#include "GBasicFrameworkCoreLayer.h"
#include "GPathName.h"
#include "GQStringSupport.h"
#include "GQUIProgressor.h"
#include "GQtUISupportLayer.h"
#include "GString.h"

#include <QApplication>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

namespace {

const int32_t cSteps = 100000;

void BM_ProgressValues_Ours(benchmark::State& state)
{
    for (auto _ : state) {
        GQUIProgressor window(false, GString("Exporting"));
        window.SetMaximum(cSteps);
        for (int32_t v = 1; v <= cSteps; ++v) window.SetValue(v);
        benchmark::DoNotOptimize(window.GetValue());
    }
    state.SetItemsProcessed(state.iterations() * cSteps);
}

void BM_ProgressValues_Peer(benchmark::State& state)
{
    for (auto _ : state) {
        QProgressBar bar;
        bar.resize(230, 24);
        bar.show();
        // Painted only once the platform has exposed it, as the window is by its first events.
        while (!bar.windowHandle()->isExposed()) QCoreApplication::processEvents();
        bar.setMaximum(cSteps);
        for (int32_t v = 1; v <= cSteps; ++v) {
            bar.setValue(v);
            bar.repaint();
        }
        benchmark::DoNotOptimize(bar.value());
    }
    state.SetItemsProcessed(state.iterations() * cSteps);
}

BENCHMARK(BM_ProgressValues_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProgressValues_Peer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!GBasicFrameworkCoreLayer::Initialize()) return 2;
    // The windows keep their geometry in a settings file; the runs leave none behind.
    QTemporaryDir folder;
    if (!folder.isValid()) return 2;
    GPathName settings;
    QString native = QStringLiteral("Z:") + folder.filePath(QStringLiteral("UIGeometrySettings.ini"));
    settings.SetNativePathString(GQStringSupport::ToGString(native.replace(QLatin1Char('/'), QLatin1Char('\\')), false));
    GQtUISupportLayer::SetGeometrySettingsFile(settings);
    GQtUISupportLayer::Initialize();
    benchmark::RunSpecifiedBenchmarks();
    GQtUISupportLayer::Finalize();
    GBasicFrameworkCoreLayer::Finalize();
    return 0;
}
