// The wrappers below must be plain functions, not the checking inline
// versions the C library's headers define under source fortification.
#undef _FORTIFY_SOURCE

#include "FileAccessCounter.h"

namespace
{
// One count per thread, so files opened on other threads never enter this thread's count.
thread_local long openCount = 0;
} // namespace

long FileAccessCounter::opensOnThisThread() noexcept { return openCount; }

#if defined(__linux__)

#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>

namespace
{
template <typename Function>
Function next (const char* name) noexcept
{
    // RTLD_NEXT finds the next definition of the name after this object, which is the C library's
    // function that these wrappers hide; calling the function by its own name would only re-enter
    // the wrapper.
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

// The mode argument exists only when a file may be created.
mode_t modeOf (int flags, va_list arguments) noexcept
{
    // Reading a variadic mode that the caller never passed would read garbage, so it is read only
    // with a create flag and is otherwise 0, which the real call then ignores.
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t) va_arg (arguments, int) : 0;
}
} // namespace

// C linkage gives the wrappers the exact unmangled names that the C library exports, so calls from
// anywhere in the process reach them first.
extern "C"
{
    // Counted before the real call, so opens that fail are counted as well.
    int open (const char* path, int flags, ...)
    {
        va_list arguments;
        va_start (arguments, flags);
        const auto mode = modeOf (flags, arguments);
        va_end (arguments);
        ++openCount;
        // Looked up on the first call only, since a function-local static is initialised once.
        static const auto real = next<int (*) (const char*, int, ...)> ("open");
        return real (path, flags, mode);
    }

    int open64 (const char* path, int flags, ...)
    {
        va_list arguments;
        va_start (arguments, flags);
        const auto mode = modeOf (flags, arguments);
        va_end (arguments);
        ++openCount;
        static const auto real = next<int (*) (const char*, int, ...)> ("open64");
        return real (path, flags, mode);
    }

    int openat (int directory, const char* path, int flags, ...)
    {
        va_list arguments;
        va_start (arguments, flags);
        const auto mode = modeOf (flags, arguments);
        va_end (arguments);
        ++openCount;
        static const auto real = next<int (*) (int, const char*, int, ...)> ("openat");
        return real (directory, path, flags, mode);
    }

    int openat64 (int directory, const char* path, int flags, ...)
    {
        va_list arguments;
        va_start (arguments, flags);
        const auto mode = modeOf (flags, arguments);
        va_end (arguments);
        ++openCount;
        static const auto real = next<int (*) (int, const char*, int, ...)> ("openat64");
        return real (directory, path, flags, mode);
    }

    // fopen takes its mode as a string, so it is passed on without any variadic handling.
    FILE* fopen (const char* path, const char* mode)
    {
        ++openCount;
        static const auto real = next<FILE* (*) (const char*, const char*)> ("fopen");
        return real (path, mode);
    }

    FILE* fopen64 (const char* path, const char* mode)
    {
        ++openCount;
        static const auto real = next<FILE* (*) (const char*, const char*)> ("fopen64");
        return real (path, mode);
    }
}

#endif
