#pragma once

#include <juce_events/juce_events.h>

#include <memory>

// Holds the message thread between two of its messages for as long as it
// lives, so that no timer or asynchronous callback runs meanwhile; the
// message thread goes on when the pause is destroyed.
//
// Made on the message thread, or with no message manager, it holds nothing.
// Made on another thread it waits at most `timeoutMs` for the message thread
// to stop. A message thread that does not come by in that time is blocked
// elsewhere, for instance waiting for this very thread to end, and runs no
// callback either; the pause then goes on without it, so that the two
// threads cannot wait for each other forever.
class MessageThreadPause
{
public:
    explicit MessageThreadPause (int timeoutMs);
    ~MessageThreadPause();

    // Whether the message thread is being held.
    bool isHolding() const noexcept { return holding; }

private:
    struct Gate
    {
        juce::WaitableEvent reached, released;
    };

    std::shared_ptr<Gate> gate;
    bool holding = false;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadPause)
};
