#pragma once

// Counts the files the calling thread opens (open, openat, fopen and their
// 64-bit forms, through which the standard library and the framework open
// files). The test executable wraps those functions to keep the count; on
// systems where it cannot, the count stays 0.
namespace FileAccessCounter
{
long opensOnThisThread() noexcept;

// The files this thread opened since the scope began.
class Scope
{
public:
    Scope() noexcept : start (opensOnThisThread()) {}
    long opens() const noexcept { return opensOnThisThread() - start; }

private:
    long start;
};
} // namespace FileAccessCounter
