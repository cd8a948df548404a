// QtSupportLayer/Sources/GBQCSharedObject.cpp - the use count of shared QObjects.
#include "GBQCSharedObject.h"

#include <QVariant>

namespace GBQCSharedObject {

namespace {

// The count lives on the object itself as a property; an object without it counts as 0.
const char cCountProperty[] = "SharedObjectRefCount";

} // namespace

unsigned int GetRefCount(const QObject* object)
{
    if (!object) return 0;
    bool isNumber = false;
    const unsigned int count = object->property(cCountProperty).toUInt(&isNumber);
    return isNumber ? count : 0;
}

void Acquire(QObject* object, unsigned int count)
{
    if (object) object->setProperty(cCountProperty, QVariant(GetRefCount(object) + count));
}

void Release(QObject* object, unsigned int count)
{
    if (!object) return;
    const unsigned int current = GetRefCount(object);
    // Compared before subtracting, so the unsigned count cannot wrap: 3 less 2 stores 1, while 1
    // less 1, or releasing an object never acquired, deletes it.
    if (current > count) object->setProperty(cCountProperty, QVariant(current - count));
    else delete object;
}

bool IsShared(const QObject* object)
{
    return GetRefCount(object) != 0;
}

} // namespace GBQCSharedObject
