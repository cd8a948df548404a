// DovraneUISupportLayer/Sources/tests/GDUSTestSupport.h - answering modal dialogs and saving
// screenshots in the layer's tests.
#ifndef DOVRANEUISUPPORTLAYER_SOURCES_TESTS_GDUSTESTSUPPORT_H
#define DOVRANEUISUPPORTLAYER_SOURCES_TESTS_GDUSTESTSUPPORT_H
#include "GBQTestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QString>
#include <QWidget>

/// The basic widget set's zero-time-timer answer to the next modal run.
using GDUSModalAnswer = GBQModalAnswer;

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
