#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// The JUCE runtime of the library: initialised while any instance exists,
// with a thread of its own that runs the message loop, as JUCE's plug-in
// wrappers do on Linux. The processor's parameter tree copies values into
// its state from a timer, which only fires while a message loop runs; hosts
// of this library never have to pump events for it.
class MessageThread : private juce::Thread
{
public:
    MessageThread();
    ~MessageThread() override;

    // Runs `function` on the message thread and waits for it to finish.
    void callAndWait (const std::function<void()>& function);

private:
    void run() override;

    juce::WaitableEvent started;

    JUCE_DECLARE_NON_COPYABLE (MessageThread)
};

// One per instance; the first creates the runtime and the last ends it.
class MessageThreadRuntime
{
public:
    void callAndWait (const std::function<void()>& function) { thread->callAndWait (function); }

private:
    // Declared first: the message manager must exist before the thread
    // claims it and outlive the thread.
    juce::ScopedJuceInitialiser_GUI initialiser;
    juce::SharedResourcePointer<MessageThread> thread;
};
