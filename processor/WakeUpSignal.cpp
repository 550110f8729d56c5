#include "processor/WakeUpSignal.h"

#if ! defined(__APPLE__)
#include <cerrno>
#include <ctime>
#endif

#if defined(__APPLE__)

WakeUpSignal::WakeUpSignal() : semaphore (dispatch_semaphore_create (0)) {}

WakeUpSignal::~WakeUpSignal() { dispatch_release (semaphore); }

void WakeUpSignal::raise() noexcept
{
    if (! raised.exchange (true))
        dispatch_semaphore_signal (semaphore);
}

void WakeUpSignal::wait (int milliseconds) noexcept
{
    dispatch_semaphore_wait (semaphore, dispatch_time (DISPATCH_TIME_NOW, (int64_t) milliseconds * NSEC_PER_MSEC));
    raised.exchange (false);
}

#else

WakeUpSignal::WakeUpSignal() { sem_init (&semaphore, 0, 0); }

WakeUpSignal::~WakeUpSignal() { sem_destroy (&semaphore); }

void WakeUpSignal::raise() noexcept
{
    if (! raised.exchange (true))
        sem_post (&semaphore);
}

void WakeUpSignal::wait (int milliseconds) noexcept
{
    timespec deadline {};
    clock_gettime (CLOCK_REALTIME, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += (long) (milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }

    while (sem_timedwait (&semaphore, &deadline) != 0 && errno == EINTR)
    {
    }
    // Lowered after the wake-up, by an exchange that sees every raise before
    // it: work handed over before a raise that did not post is visible from
    // here on, and any later raise posts again.
    raised.exchange (false);
}

#endif
