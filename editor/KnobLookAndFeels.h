#pragma once

#include "editor/FilmStripKnobLookAndFeel.h"

// The look of each of the editor's knobs: its own embedded film strip, with
// the frame size and frame count that the editor's table gives for it.

// The drive knob.
class CustomLookAndFeel2A : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeel2A();
};

// The boost knob.
class CustomLookAndFeelBOOST : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeelBOOST();
};

// The dry mix knob.
class CustomLookAndFeel2B : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeel2B();
};

// The output knob.
class CustomLookAndFeel2C : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeel2C();
};

// The input trim knob.
class CustomLookAndFeel2D : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeel2D();
};

// The output trim knob.
class CustomLookAndFeel2E : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeel2E();
};

// The low-pass knob.
class CustomLookAndFeel2F : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeel2F();
};

// The high-pass knob.
class CustomLookAndFeel2G : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeel2G();
};
