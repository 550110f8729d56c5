#pragma once

#include "platform/ZentrileAU.h"
#include "tools/host/MemoryStateDictionary.h"
#include "tools/host/PluginLibrary.h"

#include <string>
#include <vector>

// The built stand-in library, loaded once per test process the way a host
// loads it, with helpers for what the tests do through its C interface.
namespace StandInLibrary
{
ZentrileAUFactoryFunction factory (const char* exportName);

// A new instance from the named export; fails the test when there is none.
PluginInstanceHandle create (const char* exportName = "ZentrileAUFactory");

uint32_t hostIdentifierOf (ZentrileAUInstance& instance, const std::string& id);
float valueOf (ZentrileAUInstance& instance, const std::string& id);
void setValue (ZentrileAUInstance& instance, const std::string& id, float value);

// The blob as the instance saves it (empty when it saved none).
std::vector<unsigned char> savedBlob (ZentrileAUInstance& instance);
} // namespace StandInLibrary
