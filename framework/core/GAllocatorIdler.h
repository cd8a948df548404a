// framework/core/GAllocatorIdler.h - gives the allocator's free blocks back on idle time.
#ifndef FRAMEWORK_CORE_GALLOCATORIDLER_H
#define FRAMEWORK_CORE_GALLOCATORIDLER_H

#include "GSignal.h"

/// Subscribed to signal 100; each idle send trims up to 1000 free-list blocks.
class GAllocatorIdler : public GReceiver<GEmptyMessage>
{
public:
    GAllocatorIdler();
    /// Leaves every signal first, so no other thread's send can still be calling it.
    ~GAllocatorIdler() override { UnSubscribeAll(); }
    void Receive(int32_t number, const GEmptyMessage& message) override;

    /// Deletes the installed idler, if any, and installs the given one (or none).
    static void SetInstance(GAllocatorIdler* idler);
    static GAllocatorIdler* GetInstance() { return sIdler; }

private:
    static GAllocatorIdler* sIdler;
};

#endif // FRAMEWORK_CORE_GALLOCATORIDLER_H
