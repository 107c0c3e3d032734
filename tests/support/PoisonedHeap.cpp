// The poisoning operator new and delete of PoisonedHeap.h. Blocks come from malloc as the run-time
// library's own operator new takes them, so a block freed here may have been allocated there and
// the other way round; _msize gives the size of either.
#include "PoisonedHeap.h"

#include <windows.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const unsigned char kPoison = 0xDB;
// Up to this many freed blocks (of up to kLargestHeld bytes each, kHeldBytes in all) wait before
// they go, the oldest first.
const size_t kHeld = 1u << 16;
const size_t kLargestHeld = 1u << 16;
const size_t kHeldBytes = 64u << 20;

struct Held {
    void* block;
    size_t size;
};

// Plain data, set up before any constructor runs: operator new is called during start-up. The
// lock is a spin lock for the same reason (and the program's target system has no slim locks).
volatile LONG g_lock = 0;
Held g_held[kHeld];
size_t g_first = 0;      // the oldest held block
size_t g_count = 0;
size_t g_bytes = 0;
size_t g_damaged = 0;

void Lock() {
    while (InterlockedExchange(&g_lock, 1) != 0) {
        Sleep(0);
    }
}

void Unlock() {
    InterlockedExchange(&g_lock, 0);
}

bool StillPoisoned(const Held& held) {
    const unsigned char* bytes = static_cast<const unsigned char*>(held.block);
    for (size_t i = 0; i < held.size; ++i) {
        if (bytes[i] != kPoison) {
            return false;
        }
    }
    return true;
}

// Under the lock: the oldest block leaves the quarantine, checked; the caller frees it.
void* ReleaseOldest() {
    Held& oldest = g_held[g_first];
    if (!StillPoisoned(oldest)) {
        ++g_damaged;
    }
    g_first = (g_first + 1) % kHeld;
    --g_count;
    g_bytes -= oldest.size;
    return oldest.block;
}

void* Allocate(size_t size) {
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void Poison(void* block) {
    if (block == nullptr) {
        return;
    }
    size_t size = _msize(block);
    std::memset(block, kPoison, size);
    if (size > kLargestHeld) {
        std::free(block);
        return;
    }
    void* leaving[2] = {nullptr, nullptr};
    Lock();
    for (void*& slot : leaving) {
        if (g_count == kHeld || (g_count > 0 && g_bytes + size > kHeldBytes)) {
            slot = ReleaseOldest();
        }
    }
    g_held[(g_first + g_count) % kHeld] = Held{block, size};
    ++g_count;
    g_bytes += size;
    Unlock();
    for (void* old : leaving) {
        std::free(old);
    }
}

}  // namespace

namespace zt::test {

// The probe is read after it was freed on purpose: the quarantine still holds it.
bool HeapIsPoisoned() {
    int* probe = new int(7);
    volatile uintptr_t address = reinterpret_cast<uintptr_t>(probe);
    delete probe;
    return *reinterpret_cast<volatile unsigned char*>(address) == kPoison;
}

size_t DamagedFreedBlocks() {
    Lock();
    size_t damaged = g_damaged;
    for (size_t i = 0; i < g_count; ++i) {
        if (!StillPoisoned(g_held[(g_first + i) % kHeld])) {
            ++damaged;
        }
    }
    Unlock();
    return damaged;
}

}  // namespace zt::test

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void operator delete(void* block) noexcept { Poison(block); }
void operator delete[](void* block) noexcept { Poison(block); }
void operator delete(void* block, size_t) noexcept { Poison(block); }
void operator delete[](void* block, size_t) noexcept { Poison(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Poison(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Poison(block); }
