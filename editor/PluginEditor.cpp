#include "editor/PluginEditor.h"

#include "editor/EditorBitmaps.h"
#include "editor/EditorSettings.h"
#include "processor/ParameterIds.h"

namespace
{
using EditorLayout::Child;
using EditorLayout::ChildId;
using EditorLayout::ChildKind;

// Every bitmap is decoded before the members that show them are built.
juce::Image decodedBackground()
{
    EditorBitmaps::decodeAll();
    return EditorBitmaps::background();
}
} // namespace

VelmarchAudioProcessorEditor::VelmarchAudioProcessorEditor (VelmarchAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      backgroundImage (decodedBackground()),
      audioProcessor (p),
      presetBox (*p.presetManager),
      meterStripLeft (p.meterLevel),
      meterStripRight (p.meterLevel)
{
    // In the table's order: the knobs, the preset list, the push buttons,
    // the meters and last the link toggle, each added above the ones before.
    for (const auto& child : EditorLayout::children)
        setUpChild (child);

    // The link toggle came on above with no attachment listening. Its
    // attachment sets it from the parameter and notifies at once: with the
    // parameter off the toggle turns off and linkButtonClicked runs here,
    // which keeps linkOff in step.
    auto& parameters = *audioProcessor.valueTreeState;
    linkAttachment = std::make_unique<ButtonAttachment> (parameters, ParameterIds::linkOnOfFButton, linkButton);

    // The Model parameter is kept bound, but has no control on screen.
    modelSlider = std::make_unique<juce::Slider> (ParameterIds::modelKnob);

    for (const auto id : EditorLayout::knobAttachmentOrder)
    {
        const auto& parameterId = EditorLayout::child (id).parameterId;
        const auto parts = partsOf (id);
        *parts.attachment = std::make_unique<SliderAttachment> (parameters, juce::String (parameterId.data(), parameterId.size()), **parts.knob);
    }
    modelAttachment = std::make_unique<SliderAttachment> (parameters, ParameterIds::modelKnob, *modelSlider);

    // Installed only now, after the drive knob took its value from the
    // parameter, so that opening the editor never moves the output knob.
    driveSlider->onValueChange = [this] { driveValueChanged(); };

    restoreSize();
}

VelmarchAudioProcessorEditor::~VelmarchAudioProcessorEditor()
{
    presetBox.setLookAndFeel (nullptr);
}

void VelmarchAudioProcessorEditor::setUpChild (const Child& child)
{
    const auto parts = partsOf (child.id);

    switch (child.kind)
    {
        case ChildKind::knob:
        case ChildKind::boostSwitch:
            setUpKnob (child, parts);
            return;

        case ChildKind::presetList:
            addAndMakeVisible (*parts.component);
            parts.component->setLookAndFeel (parts.lookAndFeel);
            return;

        case ChildKind::pushButton:
        {
            auto& button = dynamic_cast<FenwardenSimpleButton&> (*parts.component);
            button.buttonImage = EditorBitmaps::of (child);
            button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
            button.onClick = [this, handler = parts.onClick] { (this->*handler)(); };
            addAndMakeVisible (button);
            return;
        }

        case ChildKind::meter:
        {
            auto& meter = dynamic_cast<FilmStripComponent&> (*parts.component);
            meter.stripImage = EditorBitmaps::of (child);
            meter.numFrames = (std::size_t) child.frameCount;
            meter.startTimer (33);
            addAndMakeVisible (meter);
            return;
        }

        case ChildKind::toggleButton:
        {
            // On, while no handler and no attachment listens: only its
            // state changes.
            auto& toggle = dynamic_cast<Fenwardentogglebutton&> (*parts.component);
            toggle.buttonImage = EditorBitmaps::of (child);
            toggle.setToggleState (true, juce::sendNotification);
            addAndMakeVisible (toggle);
            toggle.onClick = [this, handler = parts.onClick] { (this->*handler)(); };
            return;
        }
    }
}

void VelmarchAudioProcessorEditor::setUpKnob (const Child& child, const ChildParts& parts)
{
    auto& slider = *parts.knob;
    slider = std::make_unique<juce::Slider> (juce::String (child.componentName.data(), child.componentName.size()));
    addAndMakeVisible (*slider);
    slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider->setLookAndFeel (parts.lookAndFeel);

    if (child.valueSuffix != nullptr)
    {
        slider->setPopupDisplayEnabled (true, false, this);
        slider->setTextValueSuffix (child.valueSuffix);
    }
}

void VelmarchAudioProcessorEditor::restoreSize()
{
    appProperties.setStorageParameters (EditorSettings::options());

    // The wrappers read these limits from the constrainer when a host checks
    // a size, and the resizer corner keeps to them.
    auto* limits = getConstrainer();
    limits->setFixedAspectRatio (EditorSize::aspectRatio);
    limits->setSizeLimits (EditorSize::minimumWidth, EditorSize::minimumHeight,
                           EditorSize::maximumWidth, EditorSize::maximumHeight);

    double ratio = EditorSize::defaultRatio;
    if (auto* settings = appProperties.getCommonSettings (true))
        ratio = settings->getDoubleValue (EditorSettings::sizeRatioKey, EditorSize::defaultRatio);

    setResizable (true, true);
    const auto size = EditorSize::forRatio (ratio);
    setSize (size.getWidth(), size.getHeight());
}

void VelmarchAudioProcessorEditor::parentSizeChanged()
{
    triggerAsyncUpdate();
}

void VelmarchAudioProcessorEditor::handleAsyncUpdate()
{
    // The host's window is the parent; the editor fits into what it shows.
    auto area = getLocalBounds();
    if (auto* parent = getParentComponent())
    {
        const auto shown = getLocalArea (parent, parent->getLocalBounds());
        area = area.getIntersection ({ 0, 0, shown.getRight(), shown.getBottom() });
    }

    if (EditorSize::isAllowed (getLocalBounds()) && area == getLocalBounds())
        return;

    const auto size = EditorSize::largestWithin (area);

    // A host window smaller than the smallest size, around an editor that
    // already has it (the LV2 wrapper constrains what the host hands over):
    // the wrappers pass the editor's size on to the host only when it
    // changes, so it changes by a pixel and back.
    if (size == getLocalBounds())
        setSize (size.getWidth(), size.getHeight() + 1);

    setSize (size.getWidth(), size.getHeight());
}

void VelmarchAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, designWidth, designHeight);
}

void VelmarchAudioProcessorEditor::resized()
{
    // A size that only a host can give is not remembered; until it is
    // settled the children are drawn at the size it will become.
    const bool allowed = EditorSize::isAllowed (getLocalBounds());
    const int width = allowed ? getWidth() : EditorSize::largestWithin (getLocalBounds()).getWidth();
    const float ratio = (float) width / (float) designWidth;

    if (! allowed)
        triggerAsyncUpdate();
    else if (auto* settings = appProperties.getCommonSettings (true))
        settings->setValue (EditorSettings::sizeRatioKey, (double) ratio);

    // Every child keeps its design rectangle and is scaled into the window.
    for (const auto id : EditorLayout::placementOrder)
    {
        const auto& bounds = EditorLayout::child (id).bounds;
        auto& component = componentOf (id);
        component.setBounds (bounds.x, bounds.y, bounds.width, bounds.height);
        component.setTransform (juce::AffineTransform::scale (ratio));
    }
}

VelmarchAudioProcessorEditor::ChildParts VelmarchAudioProcessorEditor::partsOf (ChildId id)
{
    using Editor = VelmarchAudioProcessorEditor;
    // One aligned row a child.
    // clang-format off
    switch (id)
    {
        case ChildId::driveSlider:     return { nullptr, &driveSlider, &driveAttachment, &driveLookAndFeel };
        case ChildId::outputSlider:    return { nullptr, &outputSlider, &outputAttachment, &outputLookAndFeel };
        case ChildId::intrimSlider:    return { nullptr, &intrimSlider, &intrimAttachment, &intrimLookAndFeel };
        case ChildId::outtrimSlider:   return { nullptr, &outtrimSlider, &outtrimAttachment, &outtrimLookAndFeel };
        case ChildId::drymixSlider:    return { nullptr, &drymixSlider, &drymixAttachment, &drymixLookAndFeel };
        case ChildId::lpSlider:        return { nullptr, &lpSlider, &lpAttachment, &lpLookAndFeel };
        case ChildId::hpSlider:        return { nullptr, &hpSlider, &hpAttachment, &hpLookAndFeel };
        case ChildId::boostSlider:     return { nullptr, &boostSlider, &boostAttachment, &boostLookAndFeel };
        case ChildId::presetBox:       return { &presetBox, nullptr, nullptr, &presetLookAndFeel };
        case ChildId::saveButton:      return { &saveButton, nullptr, nullptr, nullptr, &Editor::savePresetClicked };
        case ChildId::deleteButton:    return { &deleteButton, nullptr, nullptr, nullptr, &Editor::deletePresetClicked };
        case ChildId::previousButton:  return { &previousButton, nullptr, nullptr, nullptr, &Editor::previousPresetClicked };
        case ChildId::nextButton:      return { &nextButton, nullptr, nullptr, nullptr, &Editor::nextPresetClicked };
        case ChildId::meterStripLeft:  return { &meterStripLeft };
        case ChildId::meterStripRight: return { &meterStripRight };
        case ChildId::linkButton:      return { &linkButton, nullptr, nullptr, nullptr, &Editor::linkButtonClicked };
    }
    // clang-format on
    jassertfalse;
    return {};
}

juce::Component& VelmarchAudioProcessorEditor::componentOf (ChildId id)
{
    const auto parts = partsOf (id);
    return parts.knob != nullptr ? **parts.knob : *parts.component;
}
