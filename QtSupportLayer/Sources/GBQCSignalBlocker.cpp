// QtSupportLayer/Sources/GBQCSignalBlocker.cpp - scoped blocking of a QObject's signals.
#include "GBQCSignalBlocker.h"

// blockSignals(true) returns the previous state, which the destructor restores through the plain
// pointer, so the object must outlive the blocker.
GBQCSignalBlocker::GBQCSignalBlocker(QObject* object) : mObject(object), mWasBlocked(object->blockSignals(true)) {}

GBQCSignalBlocker::GBQCSignalBlocker(QObject& object) : GBQCSignalBlocker(&object) {}

GBQCSignalBlocker::~GBQCSignalBlocker()
{
    mObject->blockSignals(mWasBlocked);
}
