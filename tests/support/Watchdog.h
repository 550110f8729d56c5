#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Ends the test program with a message when the scope it guards outlives
// `limit`: a test of code that could block for ever (a pipe opened for
// reading) or run away (a parser given hostile input) fails within a bound
// instead of holding the whole suite. The limit is generous; it is no
// measure of speed.
class Watchdog
{
public:
    Watchdog (std::chrono::seconds limit, std::string whatIsGuarded)
        : what (std::move (whatIsGuarded)),
          thread ([this, limit] {
              std::unique_lock lock (mutex);
              if (! finished.wait_for (lock, limit, [this] { return done; }))
              {
                  std::fprintf (stderr, "Watchdog: %s did not finish within %lld s\n", what.c_str(),
                                (long long) limit.count());
                  std::fflush (stderr);
                  std::_Exit (1);
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard lock (mutex);
            done = true;
        }
        finished.notify_one();
        thread.join();
    }

    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;

private:
    std::string what;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread thread;
};
