#include "platform/MessageThread.h"

namespace juce
{
// JUCE's Linux event loop: dispatches one pending message, returning false
// when there was none.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

MessageThread::MessageThread() : juce::Thread ("Zentrile message thread")
{
    startThread();
    started.wait (-1);
}

MessageThread::~MessageThread()
{
    stopThread (-1);

    // Hand the message manager back to the thread that ends the runtime.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void MessageThread::callAndWait (const std::function<void()>& function)
{
    juce::MessageManager::getInstance()->callFunctionOnMessageThread (
        [] (void* context) -> void* {
            (*static_cast<const std::function<void()>*> (context))();
            return nullptr;
        },
        const_cast<std::function<void()>*> (&function));
}

void MessageThread::run()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    started.signal();

    while (! threadShouldExit())
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
