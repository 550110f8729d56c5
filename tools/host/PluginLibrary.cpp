/*
 * Loads the plug-in's shared library with dlopen, looks up its ZentrileAUFactory export, and
 * creates instances through it by passing the host's interface version.
 */
#include "tools/host/PluginLibrary.h"

#include "tools/host/HostError.h"

#include <juce_core/juce_core.h>

#include <dlfcn.h>

PluginLibrary::PluginLibrary (const std::string& path)
{
    // Checked first so that a missing file gets its own message rather than dlerror's text.
    if (! juce::File (path).existsAsFile())
        throw HostError::failure ("plug-in library not found: " + path + " (use --library PATH)");

    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than during a
    // render; RTLD_LOCAL keeps the library's symbols out of the global namespace.
    handle = ::dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw HostError::failure ("cannot load plug-in library " + path + ": " + ::dlerror());

    factory = reinterpret_cast<ZentrileAUFactoryFunction> (::dlsym (handle, "ZentrileAUFactory"));
    if (factory == nullptr)
        throw HostError::failure (path + " has no ZentrileAUFactory export");
}

PluginInstanceHandle PluginLibrary::createInstance() const
{
    // The instance is wrapped at once, so InstanceDisposer disposes of it whenever the handle goes
    // out of scope.
    PluginInstanceHandle instance { factory (ZENTRILE_AU_INTERFACE_VERSION) };
    if (instance == nullptr)
        throw HostError::failure ("the plug-in library could not create an instance");
    return instance;
}

std::string PluginLibrary::defaultPath()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getSiblingFile ("libZentrileAU.so")
        .getFullPathName()
        .toStdString();
}
