// DovraneUISupportLayer/Sources/tests/GDUSTestSupport.h - answering modal dialogs and saving
// screenshots in the layer's tests.
#ifndef DOVRANEUISUPPORTLAYER_SOURCES_TESTS_GDUSTESTSUPPORT_H
#define DOVRANEUISUPPORTLAYER_SOURCES_TESTS_GDUSTESTSUPPORT_H
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

/// Acts on the modal widget that the next modal run shows, from a zero-time timer that fires once
/// that run's event loop has started. `seen` counts the modal widgets it met; a run that never
/// starts leaves it at 0 and the answer is dropped with the guard.
class GDUSModalAnswer
{
public:
    explicit GDUSModalAnswer(std::function<void(QWidget*)> answer) : mAnswer(std::move(answer))
    {
        QTimer::singleShot(0, mGuard.get(), [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++seen;
                mAnswer(modal);
            }
        });
    }

    int seen = 0;

private:
    std::function<void(QWidget*)> mAnswer;
    std::unique_ptr<QObject> mGuard = std::make_unique<QObject>();
};

/// Clicks the standard button of the widget's button box.
inline void ClickStandardButton(QWidget* widget, QDialogButtonBox::StandardButton which)
{
    if (auto* box = widget->findChild<QDialogButtonBox*>())
        if (QPushButton* button = box->button(which)) button->click();
}

/// Saves a picture of the widget as <name>.png in the build tree's screenshot folder.
inline bool SaveScreenshot(QWidget* widget, const QString& name)
{
    const QString folder = QStringLiteral(G_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    return widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

#endif // DOVRANEUISUPPORTLAYER_SOURCES_TESTS_GDUSTESTSUPPORT_H
