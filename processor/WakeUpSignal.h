#pragma once

#include <atomic>

#if defined(__APPLE__)
#include <dispatch/dispatch.h>
#else
#include <semaphore.h>
#endif

// Wakes one waiting thread. Raising it is safe on the audio thread: it
// neither locks nor allocates (a semaphore post, and none at all while an
// earlier raise is still pending). Raises that come while the waiter is busy
// wake it once more; the waiter looks at its work after every wake-up.
class WakeUpSignal
{
public:
    WakeUpSignal();
    ~WakeUpSignal();

    // Real-time safe.
    void raise() noexcept;

    // Waits until the signal is raised or `milliseconds` have passed, then
    // lowers it.
    void wait (int milliseconds) noexcept;

private:
    std::atomic<bool> raised { false };
#if defined(__APPLE__)
    dispatch_semaphore_t semaphore;
#else
    sem_t semaphore;
#endif

    WakeUpSignal (const WakeUpSignal&) = delete;
    WakeUpSignal& operator= (const WakeUpSignal&) = delete;
};
