#include "GAllocator.h"

#include "GException.h"
#include "GRecursionLock.h"
#include "GSignal.h"

#include <cstdlib>
#include <cstring>

GAllocator* GAllocator::sInstance = nullptr;
std::new_handler GAllocator::sOldNewHandler = nullptr;
void* GAllocator::sReservedBuffer = nullptr;
void* (*GAllocator::sRawHeapAlloc)(size_t) = std::malloc;

namespace {

// Pool links: 32-bit Windows stores the next block's address in a block's first four bytes;
// a 64-bit build stores the next block's offset from the chunk start plus 1 (0 ends the list).
constexpr bool cPointerLinks = sizeof(void*) == 4;

unsigned char* LoadLink(unsigned char* block, unsigned char* chunk)
{
    if constexpr (cPointerLinks) {
        unsigned char* next;
        std::memcpy(&next, block, sizeof next);
        return next;
    } else {
        uint32_t offset;
        std::memcpy(&offset, block, sizeof offset);
        return offset ? chunk + (offset - 1) : nullptr;
    }
}

void StoreLink(unsigned char* block, unsigned char* next, unsigned char* chunk)
{
    if constexpr (cPointerLinks) {
        std::memcpy(block, &next, sizeof next);
    } else {
        const uint32_t offset = next ? static_cast<uint32_t>(next - chunk) + 1 : 0;
        std::memcpy(block, &offset, sizeof offset);
    }
}

// Free-list blocks are at least 132 bytes, so they hold a full pointer on any build.
void* NextListBlock(void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

void SetNextListBlock(void* block, void* next) { std::memcpy(block, &next, sizeof next); }

int32_t sHandlerEntries = 1;

// Per thread, so that one thread's capture of an exception context never changes how another
// thread's allocations fail.
thread_local bool tFailFast = false;

} // namespace

// ---- GAllocatorChunk

GAllocatorChunk::GAllocatorChunk(uint32_t blockSize)
    : mMemory(static_cast<unsigned char*>(::operator new(cChunkSize)))
    , mFreeHead(mMemory)
    , mBlockSize(blockSize)
    , mNumFree(static_cast<int32_t>(cChunkSize / blockSize))
    , mNumBlocks(mNumFree)
{
    // The list runs through the blocks in address order; the last link is never read because
    // the free count stops the pops first.
    for (int32_t i = 0; i + 1 < mNumBlocks; ++i) {
        unsigned char* block = mMemory + static_cast<size_t>(i) * blockSize;
        StoreLink(block, block + blockSize, mMemory);
    }
}

GAllocatorChunk::~GAllocatorChunk() { ::operator delete(mMemory); }

void* GAllocatorChunk::AllocBlock()
{
    unsigned char* block = mFreeHead;
    --mNumFree;
    mFreeHead = mNumFree > 0 ? LoadLink(block, mMemory) : nullptr;
    return block;
}

void GAllocatorChunk::FreeBlock(void* block)
{
    unsigned char* bytes = static_cast<unsigned char*>(block);
    StoreLink(bytes, mFreeHead, mMemory);
    mFreeHead = bytes;
    ++mNumFree;
}

bool GAllocatorChunk::Contains(const void* block) const
{
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    return bytes >= mMemory && bytes < mMemory + cChunkSize;
}

// ---- GFixedSizeAllocator

GFixedSizeAllocator::~GFixedSizeAllocator()
{
    // Chunks with blocks still in use stay allocated: their blocks may be freed later.
    ReleaseFreeChunks();
}

void* GFixedSizeAllocator::AllocBlock()
{
    if (!mAllocChunk || mAllocChunk->GetNumAvailable() == 0) {
        mAllocChunk = mChunks;
        while (mAllocChunk && mAllocChunk->GetNumAvailable() == 0) mAllocChunk = mAllocChunk->GetNext();
        if (!mAllocChunk) {
            mAllocChunk = new GAllocatorChunk(mBlockSize);
            mAllocChunk->SetNext(mChunks);
            mChunks = mAllocChunk;
        }
    }
    return mAllocChunk->AllocBlock();
}

void GFixedSizeAllocator::FreeBlock(void* block)
{
    if (!mFreeChunk || !mFreeChunk->Contains(block)) {
        mFreeChunk = mChunks;
        while (mFreeChunk && !mFreeChunk->Contains(block)) mFreeChunk = mFreeChunk->GetNext();
        if (!mFreeChunk) return;  // not one of this pool's blocks: outside the contract
    }
    mFreeChunk->FreeBlock(block);
}

uint32_t GFixedSizeAllocator::ReleaseFreeChunks()
{
    uint32_t released = 0;
    GAllocatorChunk* previous = nullptr;
    GAllocatorChunk* chunk = mChunks;
    while (chunk) {
        GAllocatorChunk* next = chunk->GetNext();
        if (chunk->IsFree()) {
            if (previous) previous->SetNext(next);
            else mChunks = next;
            delete chunk;
            released += GAllocatorChunk::cChunkSize;
        } else {
            previous = chunk;
        }
        chunk = next;
    }
    if (released) mAllocChunk = mFreeChunk = nullptr;
    return released;
}

// ---- GAllocator

GAllocator& GAllocator::CreateInstance()
{
    // First used while static objects are built, before any other thread of the module exists.
    if (!sInstance) sInstance = new GAllocator;
    return *sInstance;
}

GAllocator::GAllocator()
{
    for (uint32_t size = 4; size <= cMaxPoolSize; size += 4) mPools[size] = new GFixedSizeAllocator(size);
    if (!sReservedBuffer) sReservedBuffer = HeapAlloc(cReserveSize);
    sOldNewHandler = std::set_new_handler(&GAllocator::NewHandler);
}

GAllocator::~GAllocator()
{
    ReleaseFreeLists(-1);
    std::set_new_handler(sOldNewHandler);
    HeapFree(sReservedBuffer);
    sReservedBuffer = nullptr;
    for (GFixedSizeAllocator* pool : mPools) delete pool;
}

void* GAllocator::HeapAlloc(size_t size)
{
    for (;;) {
        if (void* block = sRawHeapAlloc(size)) return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void GAllocator::HeapFree(void* block) { std::free(block); }

void* GAllocator::Alloc(uint32_t size)
{
    GMutexLocker lock(mLock);
    const int32_t index = GetIndex(size);
    if (size <= cMaxPoolSize) return mPools[index]->AllocBlock();
    if (size > cMaxListSize) return HeapAlloc(size);
    if (void* block = mFreeLists[index]) {
        mFreeLists[index] = NextListBlock(block);
        return block;
    }
    return HeapAlloc(static_cast<size_t>(index));
}

void GAllocator::Free(void* block, uint32_t size)
{
    if (!block) return;
    GMutexLocker lock(mLock);
    const int32_t index = GetIndex(size);
    if (size <= cMaxPoolSize) {
        mPools[index]->FreeBlock(block);
    } else if (size > cMaxListSize) {
        HeapFree(block);
    } else {
        SetNextListBlock(block, mFreeLists[index]);
        mFreeLists[index] = block;
    }
    if (++mFreeCounter > cAutoReleaseCount) {
        mFreeCounter = 0;
        ReleaseFreeLists(-1);
    }
}

uint32_t GAllocator::ReleaseFreeLists(int32_t count)
{
    GMutexLocker lock(mLock);
    uint32_t released = 0;
    for (int32_t size = static_cast<int32_t>(cMaxListSize); size >= 0; --size) {
        while (void* block = mFreeLists[size]) {
            mFreeLists[size] = NextListBlock(block);
            HeapFree(block);
            released += static_cast<uint32_t>(size);
            // A count of 0 or below never reaches 0 here and so gives back everything.
            if (count != -1 && --count == 0) return released;
        }
    }
    for (uint32_t size = 4; size <= cMaxPoolSize; size += 4) released += mPools[size]->ReleaseFreeChunks();
    return released;
}

void GAllocator::DoIdleTime()
{
    GMutexLocker lock(mLock);
    ReleaseFreeLists(1000);
}

void GAllocator::SetMoreMemoryFree(bool value)
{
    GMutexLocker lock(mLock);
    mMoreMemoryFree = value;
}

bool GAllocator::SetFailFast(bool failFast)
{
    const bool previous = tFailFast;
    tFailFast = failFast;
    return previous;
}

void GAllocator::NewHandler()
{
    if (tFailFast) throw GMemoryException();
    GRecursionLock entry(sHandlerEntries);
    if (entry.IsClosed()) throw GMemoryException();  // entered while it runs already

    HeapFree(sReservedBuffer);
    sReservedBuffer = nullptr;

    GAllocator& allocator = GetInstance();
    allocator.SetMoreMemoryFree(false);
    // Receivers free what they can and say so through SetMoreMemoryFree(true).
    GSignal<GEmptyMessage>::GetOrCreate(GBasicSignals::cLowMemory)->Send(GEmptyMessage());
    allocator.ReleaseFreeLists(-1);

    bool oldHandlerHelped = false;
    if (sOldNewHandler) {
        try {
            sOldNewHandler();
            oldHandlerHelped = true;
        } catch (const std::bad_alloc&) {
        }
    }
    if (!allocator.GetMoreMemoryFree() && !oldHandlerHelped) throw GMemoryException();

    // Still inside the entry guard: when this fails too, the nested handler call throws.
    sReservedBuffer = HeapAlloc(cReserveSize);
}
