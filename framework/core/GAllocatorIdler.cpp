/*
 * Constructing an idler subscribes it; each idle signal then runs the allocator's idle work.
 */
#include "GAllocatorIdler.h"

#include "GAllocator.h"

GAllocatorIdler* GAllocatorIdler::sIdler = nullptr;

GAllocatorIdler::GAllocatorIdler() { Subscribe(GBasicSignals::cIdle); }

void GAllocatorIdler::Receive(int32_t, const GEmptyMessage&) { GAllocator::GetInstance().DoIdleTime(); }

void GAllocatorIdler::SetInstance(GAllocatorIdler* idler)
{
    // Takes ownership, so the idler must come from new.
    delete sIdler;
    sIdler = idler;
}
