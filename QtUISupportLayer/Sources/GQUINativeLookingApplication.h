// QtUISupportLayer/Sources/GQUINativeLookingApplication.h - the application object that the Qt UI
// layer makes when the process has none it can use.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUINATIVELOOKINGAPPLICATION_H
#define QTUISUPPORTLAYER_SOURCES_GQUINATIVELOOKINGAPPLICATION_H
#include <QApplication>

/// A QApplication made with one empty argument; the look is applied by the layer.
class GQUINativeLookingApplication : public QApplication
{
    Q_OBJECT

public:
    GQUINativeLookingApplication();
    ~GQUINativeLookingApplication() override;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUINATIVELOOKINGAPPLICATION_H
