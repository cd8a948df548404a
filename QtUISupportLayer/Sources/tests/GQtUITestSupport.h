// QtUISupportLayer/Sources/tests/GQtUITestSupport.h - screenshots of the layer's windows for a
// person to look at.
#ifndef QTUISUPPORTLAYER_SOURCES_TESTS_GQTUITESTSUPPORT_H
#define QTUISUPPORTLAYER_SOURCES_TESTS_GQTUITESTSUPPORT_H

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

/// "<name>.png" in the build tree's screenshot folder.
inline bool SaveScreenshot(const QPixmap& pixmap, const char* name)
{
    const QString folder = QStringLiteral(G_SCREENSHOT_DIR);
    return QDir().mkpath(folder) && pixmap.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

inline bool SaveScreenshot(QWidget* widget, const char* name)
{
    return SaveScreenshot(widget->grab(), name);
}

#endif // QTUISUPPORTLAYER_SOURCES_TESTS_GQTUITESTSUPPORT_H
