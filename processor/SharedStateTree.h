#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The parameter tree's state as the host's threads share it. A host may save
// and restore state on any thread while the message thread runs the editor,
// the preset list and the parameter tree's own timer. Two rules keep them
// apart:
//  - Whoever reads or writes the state holds getLock(), except the parameter
//    tree itself, which holds its own lock. copy() and replace(), the only
//    ways other threads reach the state, hold both.
//  - Listeners added here hear the state's property changes on the message
//    thread only: a change made there at once, a change made on another
//    thread later, from the message loop, with the lock held and with the
//    state's root standing for the tree that changed.
class SharedStateTree : private juce::ValueTree::Listener,
                        private juce::AsyncUpdater
{
public:
    explicit SharedStateTree (juce::AudioProcessorValueTreeState& parameterTree);
    ~SharedStateTree() override;

    // Recursive: a thread that holds it may take it again.
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    // The state with every parameter value brought into it. Any thread.
    juce::ValueTree copy();

    // Makes `newState` the state; the parameters take its values before this
    // returns. Any thread.
    void replace (const juce::ValueTree& newState);

    // Message thread only. A listener added here hears the state's property
    // changes; one that is called at once must not take getLock(), because
    // the change may come from the parameter tree's timer, which holds the
    // tree's own lock and not this one.
    void addListener (juce::ValueTree::Listener* listener);
    void removeListener (juce::ValueTree::Listener* listener);

    // Drops a pending hand-over to the message thread; for the destruction
    // of the processor.
    void cancelPendingChanges();

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void handleAsyncUpdate() override;

    juce::AudioProcessorValueTreeState& parameterTree;
    juce::CriticalSection lock;
    juce::ListenerList<juce::ValueTree::Listener> listeners;

    // Properties changed on other threads and not yet passed on.
    juce::CriticalSection pendingLock;
    juce::Array<juce::Identifier> pendingProperties;

    JUCE_DECLARE_NON_COPYABLE (SharedStateTree)
};
