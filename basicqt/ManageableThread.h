// basicqt/ManageableThread.h - the thread class whose type the Qt-side layers name.
#ifndef BASICQT_MANAGEABLETHREAD_H
#define BASICQT_MANAGEABLETHREAD_H

#include <QThread>

/// A QThread known to Qt's meta-object system under its own name, so that the products' thread
/// managers can tell their threads by class; it adds nothing else.
class ManageableThread : public QThread
{
    Q_OBJECT

public:
    using QThread::QThread;
};

#endif // BASICQT_MANAGEABLETHREAD_H
