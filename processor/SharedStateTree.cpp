#include "processor/SharedStateTree.h"

SharedStateTree::SharedStateTree (juce::AudioProcessorValueTreeState& tree)
    : parameterTree (tree)
{
    const juce::ScopedLock stateLock (lock);
    parameterTree.state.addListener (this);
}

SharedStateTree::~SharedStateTree()
{
    cancelPendingUpdate();
    const juce::ScopedLock stateLock (lock);
    parameterTree.state.removeListener (this);
}

juce::ValueTree SharedStateTree::copy()
{
    // The parameter tree's copyState holds its own lock while it writes the
    // parameters' values into the state and copies it.
    const juce::ScopedLock stateLock (lock);
    return parameterTree.copyState();
}

void SharedStateTree::replace (const juce::ValueTree& newState)
{
    // replaceState holds the parameter tree's lock while the state changes
    // over and the parameters are bound to the new tree and take its values,
    // so the tree's timer cannot write into a tree being replaced.
    const juce::ScopedLock stateLock (lock);
    parameterTree.replaceState (newState);
}

void SharedStateTree::addListener (juce::ValueTree::Listener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    listeners.add (listener);
}

void SharedStateTree::removeListener (juce::ValueTree::Listener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    listeners.remove (listener);
}

void SharedStateTree::cancelPendingChanges()
{
    cancelPendingUpdate();
}

void SharedStateTree::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        listeners.call ([&] (juce::ValueTree::Listener& listener) { listener.valueTreePropertyChanged (tree, property); });
        return;
    }

    {
        const juce::ScopedLock pending (pendingLock);
        pendingProperties.addIfNotAlreadyThere (property);
    }
    triggerAsyncUpdate();
}

void SharedStateTree::handleAsyncUpdate()
{
    juce::Array<juce::Identifier> properties;
    {
        const juce::ScopedLock pending (pendingLock);
        properties.swapWith (pendingProperties);
    }

    const juce::ScopedLock stateLock (lock);
    for (const auto& property : properties)
        listeners.call ([&] (juce::ValueTree::Listener& listener) { listener.valueTreePropertyChanged (parameterTree.state, property); });
}
