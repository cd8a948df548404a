// Tests of the use count that travels with a QObject.
#include "GBQCSharedObject.h"

#include <QPointer>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

// A QPointer turns null when its object is destroyed, so the test can watch for the deletion
// without touching freed memory.
TEST(GBQCSharedObjectTest, CountsAndDeletesOnTheLastRelease)
{
    QPointer<QObject> object = new QObject;
    // An object that was never acquired has no count property and reads as 0.
    EXPECT_EQ(GBQCSharedObject::GetRefCount(object), 0u);
    EXPECT_FALSE(GBQCSharedObject::IsShared(object));
    GBQCSharedObject::Acquire(object, 1);
    GBQCSharedObject::Acquire(object, 1);
    EXPECT_EQ(GBQCSharedObject::GetRefCount(object), 2u);
    EXPECT_TRUE(GBQCSharedObject::IsShared(object));
    // Another module sees the same count through the property.
    EXPECT_EQ(object->property("SharedObjectRefCount").toUInt(), 2u);
    // Going from 2 to 1 must leave the object alive. The ASSERT stops the test here otherwise,
    // since the next line reads the count from the object.
    GBQCSharedObject::Release(object, 1);
    ASSERT_FALSE(object.isNull());
    EXPECT_EQ(GBQCSharedObject::GetRefCount(object), 1u);
    GBQCSharedObject::Release(object, 1);
    EXPECT_TRUE(object.isNull());   // deleted at once, not later

    QPointer<QObject> unshared = new QObject;
    // With a count of 0, Release deletes the object as well instead of counting below zero.
    GBQCSharedObject::Release(unshared, 1);
    EXPECT_TRUE(unshared.isNull());
}

TEST(GBQCSharedObjectTest, NullAndForeignValues)
{
    EXPECT_EQ(GBQCSharedObject::GetRefCount(nullptr), 0u);
    EXPECT_FALSE(GBQCSharedObject::IsShared(nullptr));
    // All four functions take null: the readers answer 0 and false, and the other two do nothing.
    GBQCSharedObject::Acquire(nullptr, 1);
    GBQCSharedObject::Release(nullptr, 1);
    // The object lives on the stack, so it is only acquired here; a last Release would delete it.
    QObject object;
    // Text that is no number reads as 0, and the next Acquire replaces it with an unsigned 1.
    object.setProperty("SharedObjectRefCount", QStringLiteral("many"));
    EXPECT_EQ(GBQCSharedObject::GetRefCount(&object), 0u);
    GBQCSharedObject::Acquire(&object, 1);
    EXPECT_EQ(GBQCSharedObject::GetRefCount(&object), 1u);
    EXPECT_EQ(object.property("SharedObjectRefCount").type(), QVariant::UInt);
}

} // namespace
