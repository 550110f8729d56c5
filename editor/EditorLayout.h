#pragma once

#include <array>
#include <string_view>

// The editor's geometry as data: every child of the window with its design
// rectangle and its bitmap. The editor walks this table to create and place
// its children; the artwork generator walks it to draw the panel areas
// behind the controls and to cut each frame's background out of the panel.
//
// All coordinates are in the design space, which is the background bitmap's
// pixel size; the editor scales the whole space by one ratio.
namespace EditorLayout
{
    inline constexpr int designWidth = 2548;
    inline constexpr int designHeight = 1476;

    // Resource numbers in BinaryData (temp_binary_data_N).
    inline constexpr int fontResource = 1;
    inline constexpr int backgroundResource = 17;

    enum class ChildKind
    {
        knob,          // rotary slider drawn from a 64-frame strip
        boostSwitch,   // rotary slider drawn from a 5-position switch strip
        presetList,    // the preset drop-down; no bitmap
        pushButton,    // two frames: upper normal, lower pressed
        toggleButton,  // two frames: upper on, lower off
        meter          // 64-frame level strip, frame 0 dark
    };

    struct Rect
    {
        int x, y, width, height;

        constexpr int right() const { return x + width; }
        constexpr int bottom() const { return y + height; }
    };

    struct Child
    {
        std::string_view member;         // the editor's member variable
        std::string_view componentName;  // juce::Component name; empty for none
        std::string_view parameterId;    // bound parameter; empty for none
        Rect bounds;                     // design rectangle
        ChildKind kind;
        int resource;                    // BinaryData number; 0 for none
        std::string_view resourceName;   // "temp_binary_data_N"; empty for none
        int frameCount;                  // frames stacked top to bottom in the bitmap
        int frameWidth;                  // bitmap width
        int frameHeight;                 // bitmap height / frameCount

        constexpr int bitmapHeight() const { return frameCount * frameHeight; }
        constexpr bool hasBitmap() const { return resource != 0; }
    };

    // In the order the editor adds them: later children lie above earlier ones.
    inline constexpr std::array<Child, 16> children {{
        { "driveSlider",    "driveKnob",   "driveKnob",   { 1110,  256, 332, 344 }, ChildKind::knob,        7, "temp_binary_data_7",  64, 332, 344 },
        { "outputSlider",   "outputKnob",  "outputKnob",  { 1110,  628, 333, 360 }, ChildKind::knob,       13, "temp_binary_data_13", 64, 333, 360 },
        { "intrimSlider",   "intrimKnob",  "intrimKnob",  { 1983,  288, 310, 349 }, ChildKind::knob,        6, "temp_binary_data_6",  64, 310, 349 },
        { "outtrimSlider",  "outtrimKnob", "outtrimKnob", { 1980,  649, 314, 326 }, ChildKind::knob,       12, "temp_binary_data_12", 64, 314, 326 },
        { "drymixSlider",   "drymixKnob",  "drymixKnob",  { 1980,  989, 317, 339 }, ChildKind::knob,        4, "temp_binary_data_4",  64, 317, 339 },
        { "lpSlider",       "lpKnob",      "lpKnob",      {  709, 1111, 213, 181 }, ChildKind::knob,       11, "temp_binary_data_11", 64, 213, 181 },
        { "hpSlider",       "hpKnob",      "hpKnob",      {  711,  902, 212, 188 }, ChildKind::knob,        5, "temp_binary_data_5",  64, 212, 188 },
        { "boostSlider",    "boostKnob",   "boostKnob",   { 1080, 1008, 390, 395 }, ChildKind::boostSwitch, 2, "temp_binary_data_2",   5, 390, 395 },
        { "presetBox",      "",            "",            {  954,   39, 500,  70 }, ChildKind::presetList,  0, "",                     0,   0,   0 },
        { "saveButton",     "Save Button", "",            { 1657,   39,  70, 140 }, ChildKind::pushButton, 16, "temp_binary_data_16",  2,  60,  60 },
        { "deleteButton",   "Delete Button", "",          { 1729,   39,  70, 140 }, ChildKind::pushButton,  3, "temp_binary_data_3",   2,  60,  60 },
        { "previousButton", "Previous Preset Button", "", { 1491,   39,  70, 140 }, ChildKind::pushButton,  9, "temp_binary_data_9",   2,  60,  60 },
        { "nextButton",     "Next Preset Button", "",     { 1546,   39,  70, 140 }, ChildKind::pushButton, 15, "temp_binary_data_15",  2,  60,  60 },
        { "meterStripLeft", "",            "",            {  735,  340,  77, 414 }, ChildKind::meter,       8, "temp_binary_data_8",  64,  77, 414 },
        { "meterStripRight", "",           "",            {  818,  339,  78, 415 }, ChildKind::meter,      14, "temp_binary_data_14", 64,  78, 415 },
        { "linkButton",     "linkOnOfFButton", "linkOnOfFButton", { 1380, 613, 75, 48 }, ChildKind::toggleButton, 10, "temp_binary_data_10", 2, 150, 96 },
    }};

    // The child with the given member name, or nullptr when there is none.
    constexpr const Child* find (std::string_view member)
    {
        for (const auto& c : children)
            if (c.member == member)
                return &c;
        return nullptr;
    }

    // Knob, switch and meter frames are drawn at their own size into bounds of
    // exactly that size, so each frame covers its control's rectangle.
    constexpr bool framesFillTheirBounds()
    {
        for (const auto& c : children)
            if ((c.kind == ChildKind::knob || c.kind == ChildKind::boostSwitch || c.kind == ChildKind::meter)
                && (c.frameWidth != c.bounds.width || c.frameHeight != c.bounds.height))
                return false;
        return true;
    }

    constexpr bool insideDesignSpace()
    {
        for (const auto& c : children)
            if (c.bounds.x < 0 || c.bounds.y < 0 || c.bounds.right() > designWidth || c.bounds.bottom() > designHeight)
                return false;
        return true;
    }

    static_assert (framesFillTheirBounds());
    static_assert (insideDesignSpace());
}
