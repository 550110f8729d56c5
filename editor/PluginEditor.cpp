#include "editor/PluginEditor.h"

#include "editor/EditorBitmaps.h"
#include "editor/EditorSettings.h"
#include "processor/ParameterIds.h"

#include <iterator>
#include <utility>

namespace
{
using EditorLayout::Child;
using EditorLayout::ChildKind;

// The knobs that show their value in a pop-up while they are dragged, and
// the unit behind the value.
struct ValuePopup
{
    std::string_view member;
    const char* suffix;
};

constexpr ValuePopup valuePopups[] {
    { "intrimSlider", " dB" },
    { "outtrimSlider", " dB" },
    { "drymixSlider", " dB" },
    { "lpSlider", " Hz" },
    { "hpSlider", " Hz" },
};

// The order in which resized places the children.
constexpr std::string_view placementOrder[] {
    "driveSlider", "outputSlider", "boostSlider", "intrimSlider", "outtrimSlider", "drymixSlider",
    "lpSlider", "hpSlider", "presetBox", "saveButton", "deleteButton", "previousButton", "nextButton",
    "linkButton", "meterStripLeft", "meterStripRight",
};
static_assert (std::size (placementOrder) == EditorLayout::children.size());

const Child& childNamed (std::string_view member)
{
    const auto* child = EditorLayout::find (member);
    jassert (child != nullptr);
    return *child;
}

bool isKnob (const Child& child)
{
    return child.kind == ChildKind::knob || child.kind == ChildKind::boostSwitch;
}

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
    for (const auto& child : EditorLayout::children)
        if (isKnob (child))
            createKnob (child);

    // The Model parameter is kept bound, but has no control on screen.
    modelSlider = std::make_unique<juce::Slider> (ParameterIds::modelKnob);

    addAndMakeVisible (presetBox);
    presetBox.setLookAndFeel (&presetLookAndFeel);

    setUpPushButton (saveButton, [this] { savePresetClicked(); });
    setUpPushButton (deleteButton, [this] { deletePresetClicked(); });
    setUpPushButton (previousButton, [this] { previousPresetClicked(); });
    setUpPushButton (nextButton, [this] { nextPresetClicked(); });

    setUpMeter (meterStripLeft);
    setUpMeter (meterStripRight);

    // The link starts on with no handler and no attachment listening, so
    // only its state changes. The attachment then sets it from the
    // parameter and notifies at once: with the parameter off the toggle
    // turns off and linkButtonClicked runs here, which keeps linkOff in step.
    linkButton.buttonImage = EditorBitmaps::of (childNamed ("linkButton"));
    linkButton.setToggleState (true, juce::sendNotification);
    addAndMakeVisible (linkButton);
    linkButton.onClick = [this] { linkButtonClicked(); };
    auto& parameters = *audioProcessor.valueTreeState;
    linkAttachment = std::make_unique<ButtonAttachment> (parameters, ParameterIds::linkOnOfFButton, linkButton);

    outputAttachment = std::make_unique<SliderAttachment> (parameters, ParameterIds::outputKnob, *outputSlider);
    driveAttachment = std::make_unique<SliderAttachment> (parameters, ParameterIds::driveKnob, *driveSlider);
    boostAttachment = std::make_unique<SliderAttachment> (parameters, ParameterIds::boostKnob, *boostSlider);
    intrimAttachment = std::make_unique<SliderAttachment> (parameters, ParameterIds::intrimKnob, *intrimSlider);
    outtrimAttachment = std::make_unique<SliderAttachment> (parameters, ParameterIds::outtrimKnob, *outtrimSlider);
    drymixAttachment = std::make_unique<SliderAttachment> (parameters, ParameterIds::drymixKnob, *drymixSlider);
    lpAttachment = std::make_unique<SliderAttachment> (parameters, ParameterIds::lpKnob, *lpSlider);
    hpAttachment = std::make_unique<SliderAttachment> (parameters, ParameterIds::hpKnob, *hpSlider);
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

void VelmarchAudioProcessorEditor::createKnob (const Child& child)
{
    auto knob = knobFor (child.member);
    auto& slider = knob.slider;
    slider = std::make_unique<juce::Slider> (juce::String (child.componentName.data(), child.componentName.size()));
    addAndMakeVisible (*slider);
    slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider->setLookAndFeel (knob.lookAndFeel);

    for (const auto& popup : valuePopups)
    {
        if (popup.member == child.member)
        {
            slider->setPopupDisplayEnabled (true, false, this);
            slider->setTextValueSuffix (popup.suffix);
        }
    }
}

void VelmarchAudioProcessorEditor::setUpPushButton (FenwardenSimpleButton& button, std::function<void()> handler)
{
    for (const auto& child : EditorLayout::children)
        if (componentFor (child.member) == &button)
            button.buttonImage = EditorBitmaps::of (child);

    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button.onClick = std::move (handler);
    addAndMakeVisible (button);
}

void VelmarchAudioProcessorEditor::setUpMeter (FilmStripComponent& meter)
{
    for (const auto& child : EditorLayout::children)
    {
        if (componentFor (child.member) == &meter)
        {
            meter.stripImage = EditorBitmaps::of (child);
            meter.numFrames = (std::size_t) child.frameCount;
        }
    }

    meter.startTimer (33);
    addAndMakeVisible (meter);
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
    settleSizeSoon();
}

void VelmarchAudioProcessorEditor::settleSizeSoon()
{
    if (std::exchange (sizeSettlingPending, true))
        return;

    juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<VelmarchAudioProcessorEditor> (this)]
    {
        if (editor != nullptr)
            editor->settleSize();
    });
}

void VelmarchAudioProcessorEditor::settleSize()
{
    sizeSettlingPending = false;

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
        settleSizeSoon();
    else if (auto* settings = appProperties.getCommonSettings (true))
        settings->setValue (EditorSettings::sizeRatioKey, (double) ratio);

    // Every child keeps its design rectangle and is scaled into the window.
    for (const auto member : placementOrder)
    {
        const auto& bounds = childNamed (member).bounds;
        auto* component = componentFor (member);
        component->setBounds (bounds.x, bounds.y, bounds.width, bounds.height);
        component->setTransform (juce::AffineTransform::scale (ratio));
    }
}

juce::Component* VelmarchAudioProcessorEditor::componentFor (std::string_view member)
{
    if (member == "presetBox") return &presetBox;
    if (member == "saveButton") return &saveButton;
    if (member == "deleteButton") return &deleteButton;
    if (member == "previousButton") return &previousButton;
    if (member == "nextButton") return &nextButton;
    if (member == "linkButton") return &linkButton;
    if (member == "meterStripLeft") return &meterStripLeft;
    if (member == "meterStripRight") return &meterStripRight;
    return knobFor (member).slider.get();
}

VelmarchAudioProcessorEditor::Knob VelmarchAudioProcessorEditor::knobFor (std::string_view member)
{
    if (member == "driveSlider") return { driveSlider, &driveLookAndFeel };
    if (member == "outputSlider") return { outputSlider, &outputLookAndFeel };
    if (member == "intrimSlider") return { intrimSlider, &intrimLookAndFeel };
    if (member == "outtrimSlider") return { outtrimSlider, &outtrimLookAndFeel };
    if (member == "drymixSlider") return { drymixSlider, &drymixLookAndFeel };
    if (member == "lpSlider") return { lpSlider, &lpLookAndFeel };
    if (member == "hpSlider") return { hpSlider, &hpLookAndFeel };
    if (member == "boostSlider") return { boostSlider, &boostLookAndFeel };
    jassert (member == "modelSlider");
    return { modelSlider, nullptr };
}
