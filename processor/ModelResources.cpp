/*
 * Builds one static table of the embedded model files on first call and returns it by reference,
 * so every caller sees the same five entries in boost order.
 */
#include "processor/ModelResources.h"

#include "BinaryData.h"

const std::array<ModelResource, ModelResources::count>& ModelResources::all() noexcept
{
    // A function-local static is initialised once, and C++ makes that initialisation thread-safe,
    // so the returned reference stays valid for the program's life.
    static const std::array<ModelResource, count> resources { {
        { BinaryData::temp_binary_data_18, (std::size_t) BinaryData::temp_binary_data_18Size, "Wm31.json" },
        { BinaryData::temp_binary_data_19, (std::size_t) BinaryData::temp_binary_data_19Size, "Wm32.json" },
        { BinaryData::temp_binary_data_20, (std::size_t) BinaryData::temp_binary_data_20Size, "Wm33.json" },
        { BinaryData::temp_binary_data_21, (std::size_t) BinaryData::temp_binary_data_21Size, "Wm34.json" },
        { BinaryData::temp_binary_data_22, (std::size_t) BinaryData::temp_binary_data_22Size, "Wm35.json" },
    } };
    return resources;
}
