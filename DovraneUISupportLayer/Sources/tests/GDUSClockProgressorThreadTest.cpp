// The clock driven from a worker thread while the UI thread ticks, paints and starts and ends
// the animation; ThreadSanitizer runs it too.
#include "GDUSClockProgressor.h"

#include <QCoreApplication>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(GDUSClockProgressorThreadTest, WorkerValuesReachTheFaceWhileItTicks)
{
    constexpr int cSteps = 400;
    GDUSClockProgressor clock;
    clock.resize(clock.minimumSizeHint());
    clock.SetMaximum(cSteps);
    clock.Start();

    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int value = 0; value <= cSteps; ++value) {
            clock.SetValue(value);
            QThread::usleep(2500);
        }
        done = true;
    });

    // The UI thread's side: ticks, repaints that read the fraction, and Start and End, which
    // the worker's completion races with.
    QImage image(clock.size(), QImage::Format_ARGB32_Premultiplied);
    double last = 0.0;
    int round = 0;
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        image.fill(Qt::transparent);
        clock.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const double fraction = clock.GetFraction();
        EXPECT_GE(fraction, last);
        last = fraction;
        if (++round % 50 == 0 && fraction < 0.5) {
            clock.End();
            clock.Start();
        }
        QThread::msleep(2);
    }
    worker.join();
    EXPECT_EQ(1.0, clock.GetFraction());
    EXPECT_FALSE(clock.IsRunning());
}
