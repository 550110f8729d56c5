#pragma once

// The string IDs of the processor's parameters, in their order of creation.
// They key the values in the saved state and the host derives its parameter
// identifiers from them, so their spelling is fixed for good.
namespace ParameterIds
{
inline constexpr const char* outputKnob = "outputKnob";
inline constexpr const char* driveKnob = "driveKnob";
inline constexpr const char* intrimKnob = "intrimKnob";
inline constexpr const char* outtrimKnob = "outtrimKnob";
inline constexpr const char* drymixKnob = "drymixKnob";
inline constexpr const char* lpKnob = "lpKnob";
inline constexpr const char* hpKnob = "hpKnob";
inline constexpr const char* modelKnob = "modelKnob";
inline constexpr const char* boostKnob = "boostKnob";
inline constexpr const char* linkOnOfFButton = "linkOnOfFButton";
} // namespace ParameterIds
