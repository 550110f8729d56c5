// The library's only exports: two names for one component factory.

#include "platform/ExportedInstance.h"

// C linkage and default visibility keep the names unmangled and visible outside the shared
// library.
#define ZENTRILE_AU_EXPORT extern "C" __attribute__ ((visibility ("default")))

namespace
{
ZentrileAUInstance* createInstance (uint32_t interfaceVersion) noexcept
{
    // Any exception, such as a failed allocation, becomes nullptr so none crosses the C boundary.
    try
    {
        return ExportedInstance::create (interfaceVersion);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

ZENTRILE_AU_EXPORT ZentrileAUInstance* ZentrileAUFactory (uint32_t interfaceVersion)
{
    return createInstance (interfaceVersion);
}

ZENTRILE_AU_EXPORT ZentrileAUInstance* JuceAUFactory (uint32_t interfaceVersion)
{
    return createInstance (interfaceVersion);
}
