// QtSupportLayer/Sources/GBQCSignalBlocker.h - a QObject's signals blocked for a scope.
#ifndef QTSUPPORTLAYER_SOURCES_GBQCSIGNALBLOCKER_H
#define QTSUPPORTLAYER_SOURCES_GBQCSIGNALBLOCKER_H
#include <QObject>

/// Blocks the object's signals and gives it back the state it had, so nested blockers end in the
/// state the outermost one found. Used on the object's thread; the object must not be null.
class GBQCSignalBlocker
{
public:
    explicit GBQCSignalBlocker(QObject* object);
    explicit GBQCSignalBlocker(QObject& object);
    ~GBQCSignalBlocker();
    GBQCSignalBlocker(const GBQCSignalBlocker&) = delete;
    GBQCSignalBlocker& operator=(const GBQCSignalBlocker&) = delete;

private:
    QObject* mObject;
    bool mWasBlocked;
};

#endif // QTSUPPORTLAYER_SOURCES_GBQCSIGNALBLOCKER_H
