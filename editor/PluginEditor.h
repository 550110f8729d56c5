#pragma once

#include "editor/EditorLayout.h"
#include "editor/EditorSize.h"
#include "editor/FenwardenSimpleButton.h"
#include "editor/Fenwardentogglebutton.h"
#include "editor/FilmStripComponent.h"
#include "editor/KnobLookAndFeels.h"
#include "presets/PresetBox.h"
#include "presets/PresetLookAndFeel.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The plug-in's window: film-strip knobs bound to the parameters, the link
// toggle, two meter strips, the preset list with its four buttons, all drawn
// from embedded bitmaps. The geometry lives in a design space of the
// background's size, scaled by one ratio that the user picks by dragging the
// resizer corner and that the settings file remembers.
class VelmarchAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     private juce::AsyncUpdater
{
public:
    explicit VelmarchAudioProcessorEditor (VelmarchAudioProcessor& p);
    ~VelmarchAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    // A host resizes the window it embeds the editor in, and the editor
    // follows.
    void parentSizeChanged() override;

    static constexpr int designWidth = EditorLayout::designWidth;
    static constexpr int designHeight = EditorLayout::designHeight;

private:
    // What the editor holds for one child of its table: the component (for
    // a knob, the slider and the attachment that the constructor creates),
    // the look it is given and the handler of a button.
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    struct ChildParts
    {
        juce::Component* component = nullptr;
        std::unique_ptr<juce::Slider>* knob = nullptr;
        std::unique_ptr<SliderAttachment>* attachment = nullptr;
        juce::LookAndFeel* lookAndFeel = nullptr;
        void (VelmarchAudioProcessorEditor::*onClick)() = nullptr;
    };
    ChildParts partsOf (EditorLayout::ChildId id);
    juce::Component& componentOf (EditorLayout::ChildId id);

    void setUpChild (const EditorLayout::Child& child);
    void setUpKnob (const EditorLayout::Child& child, const ChildParts& parts);
    void restoreSize();
    // Brings a size that a host gave, and that the resizer corner could not
    // reach, to the largest allowed one inside it, once the host's call has
    // returned: the wrapper then hands the new size back to the host. The
    // update is the editor's own, so a pending one goes with the editor.
    void handleAsyncUpdate() override;

    // The handlers of the preset buttons, the link toggle and the drive knob.
    void savePresetClicked();
    void deletePresetClicked();
    void previousPresetClicked();
    void nextPresetClicked();
    void linkButtonClicked();
    void driveValueChanged();

    juce::Image backgroundImage;
    VelmarchAudioProcessor& audioProcessor;
    // Declared before its look-and-feel; the destructor detaches it first.
    PresetBox presetBox;

    // The knobs' looks, declared before the knobs so that every knob goes
    // while its look still exists.
    CustomLookAndFeel2A driveLookAndFeel;
    CustomLookAndFeelBOOST boostLookAndFeel;
    CustomLookAndFeel2B drymixLookAndFeel;
    CustomLookAndFeel2C outputLookAndFeel;
    CustomLookAndFeel2D intrimLookAndFeel;
    CustomLookAndFeel2E outtrimLookAndFeel;
    CustomLookAndFeel2F lpLookAndFeel;
    CustomLookAndFeel2G hpLookAndFeel;
    PresetLookAndFeel presetLookAndFeel;

    FenwardenSimpleButton saveButton { "Save Button" };
    FenwardenSimpleButton deleteButton { "Delete Button" };
    FenwardenSimpleButton previousButton { "Previous Preset Button" };
    FenwardenSimpleButton nextButton { "Next Preset Button" };
    Fenwardentogglebutton linkButton { "linkOnOfFButton" };
    // True exactly while the link toggle is off.
    bool linkOff = false;

    std::unique_ptr<juce::Slider> lpSlider, hpSlider, driveSlider, outputSlider, boostSlider,
        intrimSlider, outtrimSlider, drymixSlider, modelSlider;

    // Declared after the controls they bind, so each goes before its control.
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    std::unique_ptr<ButtonAttachment> linkAttachment;
    std::unique_ptr<SliderAttachment> outputAttachment, driveAttachment, boostAttachment, intrimAttachment,
        outtrimAttachment, drymixAttachment, modelAttachment, lpAttachment, hpAttachment;

    FilmStripComponent meterStripLeft;
    FilmStripComponent meterStripRight;
    juce::ApplicationProperties appProperties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmarchAudioProcessorEditor)
};
