#pragma once

#include <array>
#include <string_view>

// The editor's children as data: every child of the window with its name,
// design rectangle, bitmap and frames, the parameter it is bound to and its
// value pop-up, and the orders in which the editor places and binds them.
// The editor walks this table to create, place and bind its children, the
// knob looks read their strips from it, and the artwork generator walks it
// to draw the panel areas behind the controls and to cut each frame's
// background out of the panel.
//
// All coordinates are in the design space, which is the background bitmap's
// pixel size; the editor scales the whole space by one ratio.
namespace EditorLayout
{
inline constexpr int designWidth = 2548;
inline constexpr int designHeight = 1476;

// Resource number of the background in BinaryData (temp_binary_data_N).
inline constexpr int backgroundResource = 17;

// One per child, in the table's order.
enum class ChildId
{
    driveSlider,
    outputSlider,
    intrimSlider,
    outtrimSlider,
    drymixSlider,
    lpSlider,
    hpSlider,
    boostSlider,
    presetBox,
    saveButton,
    deleteButton,
    previousButton,
    nextButton,
    meterStripLeft,
    meterStripRight,
    linkButton
};

enum class ChildKind
{
    knob,         // rotary slider drawn from a 64-frame strip
    boostSwitch,  // rotary slider drawn from a 5-position switch strip
    presetList,   // the preset drop-down; no bitmap
    pushButton,   // two frames: upper normal, lower pressed
    toggleButton, // two frames: upper on, lower off
    meter         // 64-frame level strip, frame 0 dark
};

struct Rect
{
    int x, y, width, height;

    constexpr int right() const { return x + width; }
    constexpr int bottom() const { return y + height; }
};

struct Child
{
    ChildId id;
    std::string_view member;        // the editor's member variable
    std::string_view componentName; // juce::Component name; empty for none
    std::string_view parameterId;   // bound parameter; empty for none
    Rect bounds;                    // design rectangle
    ChildKind kind;
    int resource;                  // BinaryData number; 0 for none
    std::string_view resourceName; // "temp_binary_data_N"; empty for none
    int frameCount;                // frames stacked top to bottom in the bitmap
    int frameWidth;                // bitmap width
    int frameHeight;               // bitmap height / frameCount
    const char* valueSuffix;       // knobs that show their value while dragged: its unit; else nullptr

    constexpr int bitmapHeight() const { return frameCount * frameHeight; }
    constexpr bool hasBitmap() const { return resource != 0; }
};

// The tables below are aligned by hand, one row a child.
// clang-format off
// In the order the editor adds them: later children lie above earlier ones.
inline constexpr std::array<Child, 16> children {{
    { ChildId::driveSlider,     "driveSlider",     "driveKnob",              "driveKnob",       { 1110,  256, 332, 344 }, ChildKind::knob,          7, "temp_binary_data_7",  64, 332, 344, nullptr },
    { ChildId::outputSlider,    "outputSlider",    "outputKnob",             "outputKnob",      { 1110,  628, 333, 360 }, ChildKind::knob,         13, "temp_binary_data_13", 64, 333, 360, nullptr },
    { ChildId::intrimSlider,    "intrimSlider",    "intrimKnob",             "intrimKnob",      { 1983,  288, 310, 349 }, ChildKind::knob,          6, "temp_binary_data_6",  64, 310, 349, " dB" },
    { ChildId::outtrimSlider,   "outtrimSlider",   "outtrimKnob",            "outtrimKnob",     { 1980,  649, 314, 326 }, ChildKind::knob,         12, "temp_binary_data_12", 64, 314, 326, " dB" },
    { ChildId::drymixSlider,    "drymixSlider",    "drymixKnob",             "drymixKnob",      { 1980,  989, 317, 339 }, ChildKind::knob,          4, "temp_binary_data_4",  64, 317, 339, " dB" },
    { ChildId::lpSlider,        "lpSlider",        "lpKnob",                 "lpKnob",          {  709, 1111, 213, 181 }, ChildKind::knob,         11, "temp_binary_data_11", 64, 213, 181, " Hz" },
    { ChildId::hpSlider,        "hpSlider",        "hpKnob",                 "hpKnob",          {  711,  902, 212, 188 }, ChildKind::knob,          5, "temp_binary_data_5",  64, 212, 188, " Hz" },
    { ChildId::boostSlider,     "boostSlider",     "boostKnob",              "boostKnob",       { 1080, 1008, 390, 395 }, ChildKind::boostSwitch,   2, "temp_binary_data_2",   5, 390, 395, nullptr },
    { ChildId::presetBox,       "presetBox",       "",                       "",                {  954,   39, 500,  70 }, ChildKind::presetList,    0, "",                     0,   0,   0, nullptr },
    { ChildId::saveButton,      "saveButton",      "Save Button",            "",                { 1657,   39,  70, 140 }, ChildKind::pushButton,   16, "temp_binary_data_16",  2,  60,  60, nullptr },
    { ChildId::deleteButton,    "deleteButton",    "Delete Button",          "",                { 1729,   39,  70, 140 }, ChildKind::pushButton,    3, "temp_binary_data_3",   2,  60,  60, nullptr },
    { ChildId::previousButton,  "previousButton",  "Previous Preset Button", "",                { 1491,   39,  70, 140 }, ChildKind::pushButton,    9, "temp_binary_data_9",   2,  60,  60, nullptr },
    { ChildId::nextButton,      "nextButton",      "Next Preset Button",     "",                { 1546,   39,  70, 140 }, ChildKind::pushButton,   15, "temp_binary_data_15",  2,  60,  60, nullptr },
    { ChildId::meterStripLeft,  "meterStripLeft",  "",                       "",                {  735,  340,  77, 414 }, ChildKind::meter,         8, "temp_binary_data_8",  64,  77, 414, nullptr },
    { ChildId::meterStripRight, "meterStripRight", "",                       "",                {  818,  339,  78, 415 }, ChildKind::meter,        14, "temp_binary_data_14", 64,  78, 415, nullptr },
    { ChildId::linkButton,      "linkButton",      "linkOnOfFButton",        "linkOnOfFButton", { 1380,  613,  75,  48 }, ChildKind::toggleButton, 10, "temp_binary_data_10",  2, 150,  96, nullptr },
}};

constexpr const Child& child (ChildId id)
{
    return children[(std::size_t) id];
}

// The order in which the editor places its children when it is resized.
inline constexpr std::array<ChildId, children.size()> placementOrder {
    ChildId::driveSlider, ChildId::outputSlider, ChildId::boostSlider, ChildId::intrimSlider,
    ChildId::outtrimSlider, ChildId::drymixSlider, ChildId::lpSlider, ChildId::hpSlider,
    ChildId::presetBox, ChildId::saveButton, ChildId::deleteButton, ChildId::previousButton,
    ChildId::nextButton, ChildId::linkButton, ChildId::meterStripLeft, ChildId::meterStripRight,
};

// The order in which the editor binds its knobs to their parameters,
// after the link toggle and before the Model parameter's hidden knob.
inline constexpr std::array<ChildId, 8> knobAttachmentOrder {
    ChildId::outputSlider, ChildId::driveSlider, ChildId::boostSlider, ChildId::intrimSlider,
    ChildId::outtrimSlider, ChildId::drymixSlider, ChildId::lpSlider, ChildId::hpSlider,
};
// clang-format on

constexpr bool idsFollowTheTable()
{
    for (std::size_t i = 0; i < children.size(); ++i)
        if ((std::size_t) children[i].id != i)
            return false;
    return true;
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

static_assert (idsFollowTheTable());
static_assert (framesFillTheirBounds());
static_assert (insideDesignSpace());
}
