/*
 * Gives each knob's look its own strip and frames by passing that knob's entry in the layout table
 * to the film-strip look's constructor.
 */
#include "editor/KnobLookAndFeels.h"

using EditorLayout::ChildId;

// The constructors differ only in the child id they look up; each decodes its strip through the
// image cache when the look is built.
CustomLookAndFeel2A::CustomLookAndFeel2A()
    : FilmStripKnobLookAndFeel (EditorLayout::child (ChildId::driveSlider))
{
}

CustomLookAndFeelBOOST::CustomLookAndFeelBOOST()
    : FilmStripKnobLookAndFeel (EditorLayout::child (ChildId::boostSlider))
{
}

CustomLookAndFeel2B::CustomLookAndFeel2B()
    : FilmStripKnobLookAndFeel (EditorLayout::child (ChildId::drymixSlider))
{
}

CustomLookAndFeel2C::CustomLookAndFeel2C()
    : FilmStripKnobLookAndFeel (EditorLayout::child (ChildId::outputSlider))
{
}

CustomLookAndFeel2D::CustomLookAndFeel2D()
    : FilmStripKnobLookAndFeel (EditorLayout::child (ChildId::intrimSlider))
{
}

CustomLookAndFeel2E::CustomLookAndFeel2E()
    : FilmStripKnobLookAndFeel (EditorLayout::child (ChildId::outtrimSlider))
{
}

CustomLookAndFeel2F::CustomLookAndFeel2F()
    : FilmStripKnobLookAndFeel (EditorLayout::child (ChildId::lpSlider))
{
}

CustomLookAndFeel2G::CustomLookAndFeel2G()
    : FilmStripKnobLookAndFeel (EditorLayout::child (ChildId::hpSlider))
{
}
