#include "editor/KnobLookAndFeels.h"

#include "BinaryData.h"

CustomLookAndFeel2A::CustomLookAndFeel2A()
    : FilmStripKnobLookAndFeel (BinaryData::temp_binary_data_7, BinaryData::temp_binary_data_7Size, { 332, 344, 63 })
{
}

CustomLookAndFeelBOOST::CustomLookAndFeelBOOST()
    : FilmStripKnobLookAndFeel (BinaryData::temp_binary_data_2, BinaryData::temp_binary_data_2Size, { 390, 395, 4 })
{
}

CustomLookAndFeel2B::CustomLookAndFeel2B()
    : FilmStripKnobLookAndFeel (BinaryData::temp_binary_data_4, BinaryData::temp_binary_data_4Size, { 317, 339, 63 })
{
}

CustomLookAndFeel2C::CustomLookAndFeel2C()
    : FilmStripKnobLookAndFeel (BinaryData::temp_binary_data_13, BinaryData::temp_binary_data_13Size, { 333, 360, 63 })
{
}

CustomLookAndFeel2D::CustomLookAndFeel2D()
    : FilmStripKnobLookAndFeel (BinaryData::temp_binary_data_6, BinaryData::temp_binary_data_6Size, { 310, 349, 63 })
{
}

CustomLookAndFeel2E::CustomLookAndFeel2E()
    : FilmStripKnobLookAndFeel (BinaryData::temp_binary_data_12, BinaryData::temp_binary_data_12Size, { 314, 326, 63 })
{
}

CustomLookAndFeel2F::CustomLookAndFeel2F()
    : FilmStripKnobLookAndFeel (BinaryData::temp_binary_data_11, BinaryData::temp_binary_data_11Size, { 213, 181, 63 })
{
}

CustomLookAndFeel2G::CustomLookAndFeel2G()
    : FilmStripKnobLookAndFeel (BinaryData::temp_binary_data_5, BinaryData::temp_binary_data_5Size, { 212, 188, 63 })
{
}
