#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the preset list and its popup menus: a box without background
// or outline, text in the embedded font at 30 units, a black popup with
// antique-white text, a flat highlight, a tick for the current preset and a
// chevron for sub-folders. Disabled entries are drawn like enabled ones.
class PresetLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PresetLookAndFeel();
    ~PresetLookAndFeel() override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted,
                            bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    juce::Font getComboBoxFont (juce::ComboBox& box) override;

    // Corner size of the popup background and of the highlight.
    float cornerSize = 0.0f;

    // The embedded font at the list's text height.
    static juce::Font createEmbeddedFont();
};
