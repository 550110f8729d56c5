/*
 * Loads the built library once per process with dlopen and resolves its factory exports by name
 * with dlsym. create makes an instance from one of those factories for the interface version the
 * tests were built against. The parameter helpers first find a parameter's host identifier by
 * scanning getParameterInfo for the matching identifier, then get or set its value through it.
 * savedBlob saves into a memory dictionary and returns the entry under the state key.
 */
#include "tests/platform/StandInLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace StandInLibrary
{
namespace
{
void* handle()
{
    // Kept loaded for the whole process, as a host does.
    static void* const library = ::dlopen (ZENTRILE_AU_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    return library;
}
} // namespace

ZentrileAUFactoryFunction factory (const char* exportName)
{
    if (handle() == nullptr)
        return nullptr;
    return reinterpret_cast<ZentrileAUFactoryFunction> (::dlsym (handle(), exportName));
}

PluginInstanceHandle create (const char* exportName)
{
    const auto function = factory (exportName);
    EXPECT_NE (function, nullptr) << "no export " << exportName << " in " << ZENTRILE_AU_LIBRARY_PATH;
    // When the export is missing, the handle holds null, which callers then check with ASSERT_NE.
    return PluginInstanceHandle (function != nullptr ? function (ZENTRILE_AU_INTERFACE_VERSION) : nullptr);
}

uint32_t hostIdentifierOf (ZentrileAUInstance& instance, const std::string& id)
{
    // The scan is linear over the count; when no identifier matches, the test fails and 0 is
    // returned.
    for (uint32_t index = 0; index < instance.getParameterCount (&instance); ++index)
    {
        ZentrileAUParameterInfo info {};
        if (instance.getParameterInfo (&instance, index, &info) == ZentrileAUStatusOk && id == info.identifier)
            return info.hostIdentifier;
    }
    ADD_FAILURE() << "no parameter " << id;
    return 0;
}

float valueOf (ZentrileAUInstance& instance, const std::string& id)
{
    // The unusual start value makes a getParameter that fails without writing easy to notice.
    float value = -12345.0f;
    EXPECT_EQ (instance.getParameter (&instance, hostIdentifierOf (instance, id), &value), ZentrileAUStatusOk);
    return value;
}

void setValue (ZentrileAUInstance& instance, const std::string& id, float value)
{
    EXPECT_EQ (instance.setParameter (&instance, hostIdentifierOf (instance, id), value), ZentrileAUStatusOk);
}

std::vector<unsigned char> savedBlob (ZentrileAUInstance& instance)
{
    MemoryStateDictionary dictionary;
    EXPECT_EQ (instance.saveState (&instance, dictionary.get()), ZentrileAUStatusOk);
    const auto found = dictionary.entries.find (ZENTRILE_AU_STATE_KEY);
    // A save that stored nothing under the key gives an empty vector.
    return found != dictionary.entries.end() ? found->second : std::vector<unsigned char> {};
}
} // namespace StandInLibrary
