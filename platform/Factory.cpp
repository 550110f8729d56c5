// The library's only exports: two names for one component factory.

#include "platform/ExportedInstance.h"

#define ZENTRILE_AU_EXPORT extern "C" __attribute__ ((visibility ("default")))

ZENTRILE_AU_EXPORT ZentrileAUInstance* ZentrileAUFactory (uint32_t interfaceVersion)
{
    return ExportedInstance::create (interfaceVersion);
}

ZENTRILE_AU_EXPORT ZentrileAUInstance* JuceAUFactory (uint32_t interfaceVersion)
{
    return ExportedInstance::create (interfaceVersion);
}
