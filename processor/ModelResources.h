#pragma once

#include <array>
#include <cstddef>

// The five embedded network models, in boost order: the bytes of each model
// file as the bundle carries them, and the name the file gets on disk.
struct ModelResource
{
    const char* data;
    std::size_t size;
    const char* fileName;
};

namespace ModelResources
{
inline constexpr int count = 5;

// Element k is the model of boost position k.
const std::array<ModelResource, count>& all() noexcept;
} // namespace ModelResources
