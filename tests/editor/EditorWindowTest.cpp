/*
 * Exercises the plug-in editor's window through the fixture's openEditor. It covers sizing from
 * the stored size ratio, the constrainer's fixed aspect and limits, the hand-off with a host
 * window, the placement and set-up of the children, and painting. The ratio lives in a properties
 * file under EditorSettings::sizeRatioKey, and two helpers write raw text into it and read it
 * back, so a test can seed the file before opening and check what the editor saved after closing.
 * The design size is 2548 x 1476: a ratio r gives a width of 2548 × r, clamped between a quarter
 * (637 x 369) and the full size, and the children keep their design rectangles under a scale
 * transform of r.
 */
#include "EditorFixture.h"
#include "editor/EditorLayout.h"
#include "editor/FenwardenSimpleButton.h"
#include "editor/Fenwardentogglebutton.h"
#include "editor/FilmStripComponent.h"

#include "support/Watchdog.h"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <map>
#include <string>
#include <vector>

namespace
{
class EditorWindow : public EditorFixture
{
protected:
    // Writes the text as given, not as a number, so cases can store values the editor must reject;
    // a failed save's ASSERT ends only this helper, not the calling test.
    void storeRatio (const juce::String& text)
    {
        juce::PropertiesFile file (settingsFile(), EditorSettings::options());
        file.setValue (EditorSettings::sizeRatioKey, text);
        ASSERT_TRUE (file.saveIfNeeded());
    }

    // Rereads the file from disk on each call; -1 comes back when the key is absent, a value no
    // valid ratio can equal.
    static double storedRatio()
    {
        juce::PropertiesFile file (settingsFile(), EditorSettings::options());
        return file.getDoubleValue (EditorSettings::sizeRatioKey, -1.0);
    }
};

TEST_F (EditorWindow, OpensAtTheDefaultRatioAndReopensAtThatSizeAgainAndAgain)
{
    for (int opening = 0; opening < 10; ++opening)
    {
        auto editor = openEditor();
        // Each round opens a fresh editor, which must read back the ratio the previous one stored
        // and land on the same pixels rather than drifting one lower.
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (891, 516)) << opening;
    }

    // 891 / 2548 in single precision, 0.34968602..., times 2548 is 890.99999.
    EXPECT_NEAR (storedRatio(), (double) (891.0f / 2548.0f), 1.0e-15);
}

class ReopenedWidth : public EditorWindow,
                      public ::testing::WithParamInterface<int>
{};

// The corner dragged to the right sets the width; the height follows it.
TEST_P (ReopenedWidth, IsTheWidthTheWindowWasClosedAt)
{
    const int width = GetParam();
    {
        auto editor = openEditor();
        // Only the right edge is flagged as stretching (the last argument), so the constrainer
        // keeps the asked width and derives the height from the fixed aspect.
        editor->getConstrainer()->setBoundsForComponent (editor.get(), { width, editor->getHeight() }, false, false, false, true);
        ASSERT_EQ (editor->getWidth(), width);
    }

    for (int opening = 0; opening < 10; ++opening)
    {
        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), width) << opening;
        // The half-pixel tolerance allows the height to be rounded to nearest; for a width of 1274
        // it is exactly 738.
        EXPECT_NEAR (editor->getHeight(), width * 1476.0 / 2548.0, 0.5) << opening;
    }
}

// Widths whose ratio in single precision multiplies back to a hair below
// the width (645, 890, 891, 1000, 1273, 1500) and to the width or above it,
// the limits among them.
INSTANTIATE_TEST_SUITE_P (Widths, ReopenedWidth, ::testing::Values (637, 641, 645, 890, 891, 977, 1000, 1273, 1274, 1500, 1911, 2547, 2548));

struct RatioCase
{
    const char* name;
    const char* stored;
    int width;
    int height;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo (const RatioCase& ratioCase, std::ostream* stream) { *stream << ratioCase.name; }

class StoredRatio : public EditorWindow,
                    public ::testing::WithParamInterface<RatioCase>
{};

TEST_P (StoredRatio, SizesTheWindowWithinTheLimits)
{
    storeRatio (GetParam().stored);

    auto editor = openEditor();

    EXPECT_EQ (editor->getWidth(), GetParam().width);
    EXPECT_EQ (editor->getHeight(), GetParam().height);
}

// Out-of-range ratios clamp to the limits: 3.5 and inf give the full 2548 x 1476, and 0.1 and -2
// give the quarter 637 x 369. The text "wide" is expected at the minimum, while nan falls back to
// the default 891 x 516.
INSTANTIATE_TEST_SUITE_P (
    Ratios, StoredRatio,
    ::testing::Values (
        RatioCase { "Full", "1.0", 2548, 1476 },
        RatioCase { "Quarter", "0.25", 637, 369 },
        RatioCase { "Half", "0.5", 1274, 738 },
        RatioCase { "AboveFull", "3.5", 2548, 1476 },
        RatioCase { "BelowQuarter", "0.1", 637, 369 },
        RatioCase { "Negative", "-2", 637, 369 },
        RatioCase { "NotANumberText", "wide", 637, 369 },
        RatioCase { "NaN", "nan", 891, 516 },
        RatioCase { "Infinity", "inf", 2548, 1476 }),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

// Settings files that cannot be what the editor wrote: the editor opens at
// once at the default size, and its next save leaves a proper file there.
struct UnusableSettingsCase
{
    const char* name;
    // Creates the unusable file at the given path; an ASSERT failing inside it ends only this
    // lambda, and the test still runs on.
    std::function<void (const juce::File&)> make;
};

void PrintTo (const UnusableSettingsCase& settingsCase, std::ostream* stream) { *stream << settingsCase.name; }

class UnusableSettings : public EditorWindow,
                         public ::testing::WithParamInterface<UnusableSettingsCase>
{};

TEST_P (UnusableSettings, OpenAtTheDefaultSizeAndAreReplacedByTheNextSave)
{
    // The settings folder may not exist yet, and mkfifo and symlink do not create parent folders.
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    GetParam().make (settingsFile());

    {
        // The watchdog is given 60 seconds for the opening, which meets a file that may be a pipe
        // with no writer or an endless device; the size checks share its scope.
        const Watchdog watchdog (std::chrono::seconds (60), "opening the editor");
        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), 891);
        EXPECT_EQ (editor->getHeight(), 516);
        // Half the design size, so the save that replaces the bad file must hold 1274 / 2548 =
        // 0.5; the editor is destroyed at the end of this scope, before the check below.
        editor->setSize (1274, 738);
    }

    EXPECT_DOUBLE_EQ (storedRatio(), 0.5);
}

// Valid settings XML whose "sizeRatio" is 0.5, padded to `size` bytes.
juce::String paddedSettings (int size)
{
    const juce::String start ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                              "  <VALUE name=\"sizeRatio\" val=\"0.5\"/>\n  <VALUE name=\"padding\" val=\"");
    const juce::String end ("\"/>\n</PROPERTIES>\n");
    // Every character is ASCII, so filling with size minus both ends' lengths makes the text
    // exactly size bytes; for 1 << 20 that is 1048576 bytes of otherwise valid XML.
    return start + juce::String::repeatedString ("x", size - start.length() - end.length()) + end;
}

INSTANTIATE_TEST_SUITE_P (
    Files, UnusableSettings,
    ::testing::Values (
        UnusableSettingsCase { "NamedPipe",
                               [] (const juce::File& file) { ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0); } },
        UnusableSettingsCase { "LinkToADevice",
                               [] (const juce::File& file) { ASSERT_EQ (::symlink ("/dev/zero", file.getFullPathName().toRawUTF8()), 0); } },
        UnusableSettingsCase { "DeeplyNestedElements",
                               [] (const juce::File& file) {
                                   // Opens 200000 <a> elements that are never closed, so the
                                   // sizeRatio of 0.5 sits far deeper than in any file the editor
                                   // writes; the expected default size shows it is not taken.
                                   ASSERT_TRUE (file.replaceWithText ("<PROPERTIES>" + juce::String::repeatedString ("<a>", 200000)
                                                                      + "<VALUE name=\"sizeRatio\" val=\"0.5\"/>"));
                               } },
        UnusableSettingsCase { "ValidButOver1MB",
                               [] (const juce::File& file) { ASSERT_TRUE (file.replaceWithText (paddedSettings (1 << 20))); } }),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST_F (EditorWindow, ASettingsFileOfAFewKilobytesIsStillRead)
{
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    // A file of exactly EditorSettings::largestSize bytes must still be read: its ratio of 0.5
    // gives a width of 1274 rather than the default 891.
    const auto text = paddedSettings ((int) EditorSettings::largestSize);
    ASSERT_TRUE (settingsFile().replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    // Confirms the written file sits exactly at the boundary, so the test checks the limit itself
    // and not a size under it.
    ASSERT_EQ (settingsFile().getSize(), (juce::int64) EditorSettings::largestSize);

    auto editor = openEditor();

    EXPECT_EQ (editor->getWidth(), 1274);
}

TEST_F (EditorWindow, KeepsTheAspectAndTheLimitsWhenTheCornerIsDragged)
{
    auto editor = openEditor();
    auto* limits = editor->getConstrainer();
    ASSERT_NE (limits, nullptr);

    // The aspect is the design width over the design height, and the limits run from a quarter of
    // the design size to the full size in each direction.
    EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), 2548.0 / 1476.0);
    EXPECT_EQ (limits->getMinimumWidth(), 637);
    EXPECT_EQ (limits->getMinimumHeight(), 369);
    EXPECT_EQ (limits->getMaximumWidth(), 2548);
    EXPECT_EQ (limits->getMaximumHeight(), 1476);

    // 5000 x 300 is wider than the maximum and clamps to the full size even though its height was
    // lower; 100 x 90 clamps up to the quarter size. Both end on the fixed aspect.
    for (auto [wanted, expected] : { std::pair { juce::Rectangle<int> (0, 0, 5000, 300), juce::Rectangle<int> (0, 0, 2548, 1476) },
                                     { juce::Rectangle<int> (0, 0, 100, 90), juce::Rectangle<int> (0, 0, 637, 369) } })
    {
        editor->setBoundsConstrained (wanted);
        EXPECT_EQ (editor->getBounds(), expected);
    }
}

// A host's window with the editor in it, as the plug-in wrappers make it.
// When the host resizes the window, the window hands its size to the editor:
// as it is (the VST3 wrapper, when a host calls onSize without checking the
// size first) or through the editor's constrainer (the LV2 wrapper). A size
// change that the editor makes itself goes to the host, which resizes the
// window to it.
class HostWindow : public juce::Component
{
public:
    enum class Handover
    {
        asItIs,
        constrained
    };

    // Starts at the editor's current size and takes the editor as a child without owning it.
    HostWindow (juce::Component& editorToHold, Handover howToHandOver)
        : editor (editorToHold), handover (howToHandOver)
    {
        setSize (editor.getWidth(), editor.getHeight());
        addAndMakeVisible (editor);
    }
    // Removing the child before the window goes leaves the editor, which the test still owns,
    // without a dangling parent.
    ~HostWindow() override { removeChildComponent (&editor); }

    // Runs on every size change of the window. When the change follows the editor's own, handing
    // the size back would start a loop, so it returns; otherwise the flag set for this scope makes
    // childBoundsChanged ignore the editor's reaction.
    void resized() override
    {
        if (followingEditor)
            return;
        const juce::ScopedValueSetter<bool> handingOver (resizingEditor, true);
        // asItIs forces the raw host size on the editor, which must correct it itself; constrained
        // lets the editor's constrainer fit the size first.
        if (handover == Handover::asItIs)
            editor.setBounds (getLocalBounds());
        else
            dynamic_cast<juce::AudioProcessorEditor&> (editor).setBoundsConstrained (getLocalBounds());
    }

    // The editor changed its own bounds, so the window takes the editor's size as a host would;
    // followingEditor is set so that resized does not hand the size back.
    void childBoundsChanged (juce::Component*) override
    {
        if (resizingEditor)
            return;
        const juce::ScopedValueSetter<bool> following (followingEditor, true);
        setSize (editor.getWidth(), editor.getHeight());
    }

private:
    juce::Component& editor;
    const Handover handover;
    bool resizingEditor = false;
    bool followingEditor = false;
};

// One host resize: the size the host asks for, how that size reaches the editor, and the size both
// the editor and the window should settle at.
struct HostResizeCase
{
    const char* name;
    HostWindow::Handover handover;
    int width, height; // what the host asks for
    int settledWidth, settledHeight;
};

void PrintTo (const HostResizeCase& resizeCase, std::ostream* stream) { *stream << resizeCase.name; }

class HostResize : public EditorWindow,
                   public ::testing::WithParamInterface<HostResizeCase>
{};

TEST_P (HostResize, EndsAtTheLargestAllowedSizeInsideTheHostsAndStoresItsRatio)
{
    const auto& resize = GetParam();
    auto editor = openEditor();
    {
        // The window lives only in this scope, so it lets go of the editor before the editor is
        // reset.
        HostWindow window (*editor, resize.handover);

        window.setSize (resize.width, resize.height);
        // Runs the message loop so any work queued by the resize happens before the checks.
        runMessageLoop();

        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (resize.settledWidth, resize.settledHeight));
        EXPECT_EQ (window.getBounds(), editor->getBounds()) << "the host was told the settled size";
        // Only the table's children are checked, not the resizer corner that follows them; each
        // carries a scale of the settled width / 2548, for example 977 / 2548 for TooWide.
        for (size_t i = 0; i < EditorLayout::children.size(); ++i)
            EXPECT_TRUE (editor->getChildren()[(int) i]->getTransform() == juce::AffineTransform::scale ((float) resize.settledWidth / 2548.0f)) << i;
    }
    editor.reset();

    // Closing must have stored the settled ratio; the tolerance allows for the ratio being kept in
    // single precision.
    EXPECT_NEAR (storedRatio(), resize.settledWidth / 2548.0, 1.0e-7);
    // A fresh editor opened afterwards must come back at the settled width.
    EXPECT_EQ (openEditor()->getWidth(), resize.settledWidth);
}

// TooWide: a height of 566 allows 566 × 2548 / 1476 ≈ 977.1, so the width is 977. TooTall: a width
// of 1500 needs 1500 × 1476 / 2548 ≈ 868.9, rounded to 869, which fits under 875. Sizes outside
// the limits settle at the quarter or the full size.
INSTANTIATE_TEST_SUITE_P (
    Sizes, HostResize,
    ::testing::Values (
        HostResizeCase { "TooWide", HostWindow::Handover::asItIs, 1200, 566, 977, 566 },
        HostResizeCase { "TooWideConstrained", HostWindow::Handover::constrained, 1200, 566, 977, 566 },
        HostResizeCase { "TooTall", HostWindow::Handover::asItIs, 1500, 875, 1500, 869 },
        HostResizeCase { "TooTallConstrained", HostWindow::Handover::constrained, 1500, 875, 1500, 869 },
        HostResizeCase { "UnderTheMinimum", HostWindow::Handover::asItIs, 500, 266, 637, 369 },
        HostResizeCase { "AboveTheMaximum", HostWindow::Handover::asItIs, 3000, 1800, 2548, 1476 },
        HostResizeCase { "Allowed", HostWindow::Handover::asItIs, 1274, 738, 1274, 738 }),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST_F (EditorWindow, PlacesEveryChildAtItsDesignRectangleScaledByTheRatio)
{
    auto editor = openEditor();
    // Half size, so every child's transform is a scale of 0.5.
    editor->setSize (1274, 738);

    auto& drive = child<juce::Slider> (*editor, "driveKnob");
    // getBoundsInParent includes the transform, so this is the design rectangle halved, while
    // getBounds below stays the unscaled table rectangle.
    EXPECT_EQ (drive.getBoundsInParent(), juce::Rectangle<int> (555, 128, 166, 172));

    // Sixteen children from the table, then the resizer corner above them.
    const auto& children = editor->getChildren();
    // The child order follows the table's order, so child i matches entry i.
    ASSERT_EQ (children.size(), 17);
    for (size_t i = 0; i < EditorLayout::children.size(); ++i)
    {
        const auto& entry = EditorLayout::children[i];
        const auto* component = children[(int) i];
        EXPECT_EQ (component->getName(), juce::String (entry.componentName.data(), entry.componentName.size())) << i;
        EXPECT_EQ (component->getBounds(), juce::Rectangle<int> (entry.bounds.x, entry.bounds.y, entry.bounds.width, entry.bounds.height)) << i;
        EXPECT_TRUE (component->getTransform() == juce::AffineTransform::scale (0.5f)) << i;
        EXPECT_TRUE (component->isVisible()) << i;
    }
    // The resizer corner is the last child, added after the table's children, so it lies on top of
    // them.
    EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (children.getLast()), nullptr);
}

// Records, by member name, the order in which the children are moved or
// scaled.
struct PlacementRecorder : juce::ComponentListener
{
    // Watches only the first children, one per table entry, and names each by the table's member
    // name rather than by its component name.
    explicit PlacementRecorder (juce::Component& editor)
    {
        for (size_t i = 0; i < EditorLayout::children.size(); ++i)
        {
            auto* component = editor.getChildren()[(int) i];
            members[component] = std::string (EditorLayout::children[i].member);
            component->addComponentListener (this);
        }
    }
    // Detaches from every watched child; the recorder must go before the editor, which declaring
    // it after the editor ensures.
    ~PlacementRecorder() override
    {
        for (auto& [component, member] : members)
            component->removeComponentListener (this);
    }

    void componentMovedOrResized (juce::Component& component, bool, bool) override
    {
        // Each move or resize appends one entry, so a child moved and resized in one call counts
        // once.
        placed.push_back (members.at (&component));
    }

    std::map<juce::Component*, std::string> members;
    std::vector<std::string> placed;
};

TEST_F (EditorWindow, PlacesTheChildrenInItsFixedOrder)
{
    auto editor = openEditor();
    PlacementRecorder recorder { *editor };

    editor->setSize (1274, 738);

    // These are the table's member names; one setSize must place each of the sixteen children
    // exactly once, in this order.
    EXPECT_THAT (recorder.placed,
                 ::testing::ElementsAre ("driveSlider", "outputSlider", "boostSlider", "intrimSlider", "outtrimSlider",
                                         "drymixSlider", "lpSlider", "hpSlider", "presetBox", "saveButton",
                                         "deleteButton", "previousButton", "nextButton", "linkButton",
                                         "meterStripLeft", "meterStripRight"));
}

TEST_F (EditorWindow, OverlappingButtonsTakeTheClicksOfTheLaterChild)
{
    auto editor = openEditor();
    // At full size the coordinates below are design pixels; the editor is made visible because
    // getComponentAt skips hidden components.
    editor->setSize (2548, 1476);
    editor->setVisible (true);

    // previousButton and nextButton share x 1546 to 1561; linkButton lies
    // over the top right of outputSlider.
    EXPECT_EQ (editor->getComponentAt (1550, 60)->getName(), "Next Preset Button");
    // Later children are searched first, so where two children overlap, the later one gets the
    // click.
    EXPECT_EQ (editor->getComponentAt (1400, 640)->getName(), "linkOnOfFButton");
}

TEST_F (EditorWindow, TheModelParameterIsBoundButHasNoControlOnScreen)
{
    auto editor = openEditor();

    // The parameter exists in the processor, yet no child carries its name.
    for (auto* component : editor->getChildren())
        EXPECT_NE (component->getName(), "modelKnob");
}

struct KnobSetUp
{
    const char* id;
    const char* suffix;
};

TEST_F (EditorWindow, KnobsAreRotaryWithoutTextBoxAndReturnToTheDefaultOnDoubleClick)
{
    auto editor = openEditor();

    // clang-format off
    for (auto knob : { KnobSetUp { "driveKnob", "" }, { "outputKnob", "" },
                       { "intrimKnob", " dB" }, { "outtrimKnob", " dB" }, { "drymixKnob", " dB" },
                       { "lpKnob", " Hz" }, { "hpKnob", " Hz" }, { "boostKnob", "" } })
    // clang-format on
    {
        auto& slider = child<juce::Slider> (*editor, knob.id);
        // The parameter is looked up by the same id the knob's component is named with.
        auto* parameter = processor.valueTreeState->getParameter (knob.id);

        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag) << knob.id;
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox) << knob.id;
        EXPECT_EQ (slider.getTextValueSuffix(), knob.suffix) << knob.id;
        EXPECT_TRUE (slider.isDoubleClickReturnEnabled()) << knob.id;
        // The parameter's default is normalised, so it is converted to the knob's range before
        // being compared with the double-click return value.
        EXPECT_FLOAT_EQ ((float) slider.getDoubleClickReturnValue(),
                         parameter->convertFrom0to1 (parameter->getDefaultValue()))
            << knob.id;
    }
}

TEST_F (EditorWindow, BothMetersShowTheProcessorsMeterValue)
{
    auto editor = openEditor();
    std::vector<FilmStripComponent*> meters;
    for (auto* component : editor->getChildren())
        if (auto* meter = dynamic_cast<FilmStripComponent*> (component))
            meters.push_back (meter);

    ASSERT_EQ (meters.size(), 2u);
    for (auto* meter : meters)
    {
        // Both meters hold a reference to the processor's own atomic, so comparing addresses shows
        // they read the one value.
        EXPECT_EQ (&meter->level, &processor.meterLevel);
        EXPECT_EQ (meter->numFrames, 64u);
        // 33 ms between the meter's timer callbacks.
        EXPECT_EQ (meter->getTimerInterval(), 33);
        EXPECT_TRUE (meter->stripImage.isValid());
    }
}

TEST_F (EditorWindow, ButtonsCarryTheirBitmapsAndThePresetButtonsThePointingHand)
{
    auto editor = openEditor();

    for (const char* name : { "Save Button", "Delete Button", "Previous Preset Button", "Next Preset Button" })
    {
        auto& button = child<FenwardenSimpleButton> (*editor, name);
        EXPECT_EQ (button.buttonImage.getBounds(), juce::Rectangle<int> (60, 120)) << name;
        EXPECT_TRUE (button.getMouseCursor() == juce::MouseCursor::PointingHandCursor) << name;
    }
    auto& link = child<Fenwardentogglebutton> (*editor, "linkOnOfFButton");
    EXPECT_EQ (link.buttonImage.getBounds(), juce::Rectangle<int> (150, 192));
    EXPECT_TRUE (link.getMouseCursor() == juce::MouseCursor::NormalCursor);
}

TEST_F (EditorWindow, OpeningChangesNoParameter)
{
    // These values are in parameter units; the output value is checked on its slider below.
    setParameter ("driveKnob", 0.3f);
    setParameter ("outputKnob", 0.05f);
    setParameter ("drymixKnob", -20.0f);
    std::vector<float> before;
    // getValue gives each parameter's normalised value, kept for an exact comparison.
    for (auto* p : processor.getParameters())
        before.push_back (p->getValue());

    auto editor = openEditor();
    runMessageLoop();

    // The comparison is exact: attaching the controls and running the message loop must not write
    // any value back, not even one rounded by a slider.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (processor.getParameters()[(int) i]->getValue(), before[i]) << i;
    EXPECT_FLOAT_EQ ((float) child<juce::Slider> (*editor, "outputKnob").getValue(), 0.05f);
}

TEST_F (EditorWindow, TheSettingsFileGetsTheNewRatioWhenTheEditorClosesSoonAfterAResize)
{
    auto editor = openEditor();
    editor->setSize (1274, 738);
    // Closing right after the resize must still write the ratio, which is exactly 1274 / 2548 =
    // 0.5.
    editor.reset();

    EXPECT_EQ (storedRatio(), 0.5);
}

TEST_F (EditorWindow, PaintsTheBackgroundOverTheWholeWindow)
{
    auto editor = openEditor();
    // The image starts fully transparent, so any pixel with full alpha afterwards was painted by
    // the background.
    juce::Image picture (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    juce::Graphics g (picture);

    editor->paint (g);

    // One pixel in from the right and bottom edges, where the stretched
    // image blends with what lies beyond it.
    for (auto [x, y] : { std::pair { 0, 0 }, { 889, 0 }, { 0, 514 }, { 889, 514 }, { 445, 258 } })
        EXPECT_EQ (picture.getPixelAt (x, y).getAlpha(), 0xff) << x << ", " << y;
}

TEST (EditorLifetime, OpensAndClosesFiftyTimesWhileTheMetersRun)
{
    VelmarchAudioProcessor processor;

    for (int round = 0; round < 50; ++round)
    {
        // Each round creates an editor straight from the processor and destroys it at the end of
        // the round, with the meter level changed so the meters have a new value to show.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        processor.meterLevel = (float) round / 50.0f;
        juce::Image picture (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (picture);
        editor->paintEntireComponent (g, false);
        // One millisecond of the message loop lets pending timer callbacks run while the editor
        // still exists.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}
} // namespace
