#pragma once

// Counts the heap allocations made by the calling thread. The test
// executable replaces the global operator new to keep the count.
namespace AllocationCounter
{
long allocationsOnThisThread() noexcept;

// The allocations this thread made since the scope began.
class Scope
{
public:
    Scope() noexcept : start (allocationsOnThisThread()) {}
    long allocations() const noexcept { return allocationsOnThisThread() - start; }

private:
    long start;
};
} // namespace AllocationCounter
