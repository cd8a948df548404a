// QtSupportLayer/Sources/GBQCSharedObject.h - a use count that travels with a QObject.
#ifndef QTSUPPORTLAYER_SOURCES_GBQCSHAREDOBJECT_H
#define QTSUPPORTLAYER_SOURCES_GBQCSHAREDOBJECT_H
#include <QObject>

/// Lets independent modules of one process share one object (the application object): the
/// count lives in the object's dynamic property "SharedObjectRefCount" as an unsigned QVariant,
/// so every module that shares objects sees the same count. Not locked: the users of one object
/// call these on one thread. Null objects are ignored.
namespace GBQCSharedObject {

/// 0 without the property, or when it holds no number.
unsigned int GetRefCount(const QObject* object);
void Acquire(QObject* object, unsigned int count);
/// Lowers the count by `count`; when it is not greater than that, deletes the object at once.
void Release(QObject* object, unsigned int count);
bool IsShared(const QObject* object);

} // namespace GBQCSharedObject

#endif // QTSUPPORTLAYER_SOURCES_GBQCSHAREDOBJECT_H
