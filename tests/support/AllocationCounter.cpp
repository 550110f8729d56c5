/*
 * Replaces the global new and delete operators so that each plain new and new[] adds one to a
 * per-thread counter before taking memory from malloc, and each delete gives it back to free;
 * allocationsOnThisThread reads the counter.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local long allocationCount = 0;

void* allocate (std::size_t size)
{
    ++allocationCount;
    // A zero-byte request asks malloc for one byte, so that new still returns a usable non-null
    // pointer.
    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
} // namespace

long AllocationCounter::allocationsOnThisThread() noexcept { return allocationCount; }

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
