#pragma once

#include "platform/ZentrileAU.h"

#include <memory>
#include <string>

struct InstanceDisposer
{
    void operator() (ZentrileAUInstance* instance) const noexcept { instance->dispose (instance); }
};

using PluginInstanceHandle = std::unique_ptr<ZentrileAUInstance, InstanceDisposer>;

// The plug-in library, opened at run time; the host knows the plug-in only
// through the C interface that its factory hands out.
class PluginLibrary
{
public:
    // Throws HostError when the library cannot be opened or lacks the factory.
    explicit PluginLibrary (const std::string& path);

    // A new instance through ZentrileAUFactory; throws HostError on failure.
    PluginInstanceHandle createInstance() const;

    // Where the host looks when no --library is given: beside its executable.
    static std::string defaultPath();

private:
    // The library stays loaded until the process ends: the plug-in's runtime
    // keeps process-wide objects that must not be unmapped under it.
    void* handle = nullptr;
    ZentrileAUFactoryFunction factory = nullptr;
};
