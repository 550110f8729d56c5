#pragma once

#include "editor/EditorLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <string_view>

// The look shared by every bitmap of the editor: colours, the label font and
// the text each control carries, and the helpers that print on the panel.
namespace ArtworkStyle
{
inline const juce::Colour panel { 0xff2d3035 };  // dark anodised metal
inline const juce::Colour ink { 0xffe6dfcf };    // printed labels
inline const juce::Colour inkDim { 0xff9c978c }; // secondary printing
inline const juce::Colour accent { 0xfff09a3e }; // amber: logo, lit lamps
inline const juce::Colour glass { 0xff0c0d0f };  // display and meter windows

// The label printed on a control's frame, or, for the filter knobs, on the
// panel beside them; empty for controls without one.
std::string_view labelFor (std::string_view member);

// Bipolar knobs (the trims) get a longer tick at the centre of their scale.
bool isBipolar (std::string_view member);

juce::Font font (const juce::Typeface::Ptr& typeface, float height, float tracking = 0.0f);

// Text printed on the metal: a dark shadow below the light ink, so that it
// stays crisp when the window is scaled down.
void printText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                const juce::Font& font, juce::Colour colour,
                juce::Justification justification = juce::Justification::centred);

juce::Rectangle<float> toFloat (const EditorLayout::Rect& r);
}
