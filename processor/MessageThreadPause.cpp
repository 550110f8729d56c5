#include "processor/MessageThreadPause.h"

MessageThreadPause::MessageThreadPause (int timeoutMs)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
        return;

    // The message waits on the message thread until this pause ends; when the
    // pause has already ended (it gave up waiting), it returns at once.
    auto newGate = std::make_shared<Gate>();
    const bool posted = juce::MessageManager::callAsync ([newGate] {
        newGate->reached.signal();
        newGate->released.wait (-1);
    });
    if (! posted)
        return;

    gate = std::move (newGate);
    holding = gate->reached.wait (timeoutMs);
}

MessageThreadPause::~MessageThreadPause()
{
    if (gate != nullptr)
        gate->released.signal();
}
