#pragma once

#include "editor/EditorSettings.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

// A processor and the editor it makes, with no settings file to start from.
// The editor is looked at from outside: its children are found by their
// component names and classes, as a host or a user would find them.
class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture() { settingsFile().deleteFile(); }

    static juce::File settingsFile()
    {
        auto options = EditorSettings::options();
        options.commonToAllUsers = true;
        return options.getDefaultFile();
    }

    std::unique_ptr<juce::AudioProcessorEditor> openEditor()
    {
        return std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());
    }

    // Delivers pending asynchronous notifications.
    static void runMessageLoop (int milliseconds = 20)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    float parameter (const char* id) const { return processor.valueTreeState->getRawParameterValue (id)->load(); }

    void setParameter (const char* id, float value)
    {
        auto* p = processor.valueTreeState->getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // The editor's child of class T with the given component name.
    template <typename T>
    static T& child (juce::Component& editor, const juce::String& name = {})
    {
        for (auto* component : editor.getChildren())
            if (auto* found = dynamic_cast<T*> (component); found != nullptr && component->getName() == name)
                return *found;
        ADD_FAILURE() << "no child named \"" << name << "\"";
        throw std::runtime_error ("missing child");
    }

    VelmarchAudioProcessor processor;
};
