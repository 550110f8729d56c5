/*
 * The plug-in's host interface on platforms without the native Audio Unit
 * SDK: a plain C interface to one plug-in instance.
 *
 * A host loads libZentrileAU, looks up one of the two factory exports
 * (ZentrileAUFactory or JuceAUFactory; they behave identically) and calls it
 * to create an instance. Every further call goes through the function table
 * of the returned instance, so a host needs nothing but this header and the
 * factory symbol.
 *
 * Lifecycle: factory -> [restoreState / setParameter ...] -> initialise ->
 * render ... -> uninitialise -> ... -> dispose. initialise and uninitialise
 * may alternate any number of times. Parameters, bypass and state may be used
 * in any state of the instance.
 *
 * Threads: create, dispose, initialise, uninitialise and the state calls on
 * the host's main thread; render on one audio thread at a time; parameters
 * and bypass on any thread. The library runs its own message thread for the
 * plug-in's timers, so the host never has to pump events.
 */

#ifndef ZENTRILE_AU_H
#define ZENTRILE_AU_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

/* The version of this interface; a factory returns NULL for any other. */
#define ZENTRILE_AU_INTERFACE_VERSION 1u

/* The sample rates initialise accepts, in Hz. */
#define ZENTRILE_AU_LOWEST_SAMPLE_RATE 8000.0
#define ZENTRILE_AU_HIGHEST_SAMPLE_RATE 768000.0

/* The state dictionary key under which the plug-in keeps its state blob. */
#define ZENTRILE_AU_STATE_KEY "jucePluginState"

    typedef int32_t ZentrileAUStatus;

    enum
    {
        ZentrileAUStatusOk = 0,
        ZentrileAUStatusInvalidArgument = -1,   /* NULL pointer, zero block size, sample rate not finite or
                                               outside ZENTRILE_AU_LOWEST/HIGHEST_SAMPLE_RATE */
        ZentrileAUStatusUnsupportedLayout = -2, /* channel count the plug-in refuses */
        ZentrileAUStatusUninitialised = -3,     /* render before initialise */
        ZentrileAUStatusTooManyFrames = -4,     /* render block larger than the maximum */
        ZentrileAUStatusUnknownParameter = -5,  /* no parameter has that host identifier */
        ZentrileAUStatusDictionaryFailed = -6   /* the host's dictionary refused a write */
    };

    enum
    {
        ZentrileAUParameterIsBoolean = 1u << 0,  /* values 0 (off) and 1 (on) */
        ZentrileAUParameterIsDiscrete = 1u << 1, /* whole steps between minimum and maximum */
        ZentrileAUParameterIsAutomatable = 1u << 2
    };

    /* What the component says about itself. All strings stay valid until the
   instance is disposed. */
    typedef struct ZentrileAUDescription
    {
        const char* name;
        const char* manufacturer;
        const char* version;       /* e.g. "1.0.0" */
        uint32_t manufacturerCode; /* four characters, most significant first */
        uint32_t subtypeCode;
        uint32_t versionNumber; /* 0xMMMMmmbb */
    } ZentrileAUDescription;

    typedef struct ZentrileAUBusInfo
    {
        const char* name;
        uint32_t numChannels; /* current layout: 1 mono, 2 stereo */
        uint32_t minChannels; /* the layouts the plug-in accepts */
        uint32_t maxChannels;
    } ZentrileAUBusInfo;

    /* One parameter as a host sees it. Values are in the parameter's own units
   (dB, Hz, a factor, an index; 0 or 1 for a boolean). */
    typedef struct ZentrileAUParameterInfo
    {
        uint32_t hostIdentifier; /* derived from identifier, stable across versions */
        const char* identifier;  /* the parameter's string ID */
        const char* name;
        const char* label;
        float minimum;
        float maximum;
        float defaultValue;
        float step;     /* 0 when continuous */
        uint32_t flags; /* ZentrileAUParameterIs... */
    } ZentrileAUParameterInfo;

    /* A key-value dictionary owned by the host, through which the instance saves
   and restores its state. get returns 1 and points data/size at the stored
   bytes (valid until the next set) when the key is present, else 0. set
   stores a copy of the bytes and returns 1, or 0 on failure. */
    typedef struct ZentrileAUStateDictionary
    {
        void* context;
        int (*get) (void* context, const char* key, const void** data, size_t* size);
        int (*set) (void* context, const char* key, const void* data, size_t size);
    } ZentrileAUStateDictionary;

    typedef struct ZentrileAUInstance ZentrileAUInstance;

    struct ZentrileAUInstance
    {
        uint32_t interfaceVersion;
        void* implementation; /* the library's own; hosts leave it alone */

        /* Deletes the plug-in and the instance; the pointer is invalid after. */
        void (*dispose) (ZentrileAUInstance* self);

        void (*getDescription) (ZentrileAUInstance* self, ZentrileAUDescription* description);

        /* isInput 1 for the main input bus, 0 for the main output bus. */
        ZentrileAUStatus (*getBusInfo) (ZentrileAUInstance* self, int isInput, ZentrileAUBusInfo* info);

        /* Prepares for rendering numChannels in and out (1 or 2) at sampleRate
       (ZENTRILE_AU_LOWEST_SAMPLE_RATE to ZENTRILE_AU_HIGHEST_SAMPLE_RATE),
       in blocks of at most maxFramesPerBlock. Initialising an initialised
       instance uninitialises it first. */
        ZentrileAUStatus (*initialise) (ZentrileAUInstance* self, double sampleRate,
                                        uint32_t maxFramesPerBlock, uint32_t numChannels);
        void (*uninitialise) (ZentrileAUInstance* self);

        /* Renders numFrames of numChannels non-interleaved channels; input and
       output may be the same buffers. Allocates nothing and takes no lock but
       the plug-in's callback lock. */
        ZentrileAUStatus (*render) (ZentrileAUInstance* self, const float* const* input,
                                    float* const* output, uint32_t numFrames);

        /* While bypassed the plug-in passes its input through unchanged. */
        void (*setBypass) (ZentrileAUInstance* self, int bypassed);
        int (*getBypass) (ZentrileAUInstance* self);

        uint32_t (*getParameterCount) (ZentrileAUInstance* self);
        /* Parameters in the plug-in's order, index 0 to count - 1. */
        ZentrileAUStatus (*getParameterInfo) (ZentrileAUInstance* self, uint32_t index,
                                              ZentrileAUParameterInfo* info);
        /* A value outside the range is clamped; one between steps is snapped. */
        ZentrileAUStatus (*setParameter) (ZentrileAUInstance* self, uint32_t hostIdentifier, float value);
        ZentrileAUStatus (*getParameter) (ZentrileAUInstance* self, uint32_t hostIdentifier, float* value);

        /* Writes the state blob under ZENTRILE_AU_STATE_KEY when it is not empty. */
        ZentrileAUStatus (*saveState) (ZentrileAUInstance* self, const ZentrileAUStateDictionary* dictionary);
        /* Hands the blob to the plug-in only when the key is present and its data
       is not empty; otherwise the state stays as it is. */
        ZentrileAUStatus (*restoreState) (ZentrileAUInstance* self, const ZentrileAUStateDictionary* dictionary);
    };

    /* Both create a new, uninitialised instance, or return NULL when
   interfaceVersion is not ZENTRILE_AU_INTERFACE_VERSION or the plug-in could
   not be created. */
    typedef ZentrileAUInstance* (*ZentrileAUFactoryFunction) (uint32_t interfaceVersion);

    ZentrileAUInstance* ZentrileAUFactory (uint32_t interfaceVersion);
    ZentrileAUInstance* JuceAUFactory (uint32_t interfaceVersion);

#ifdef __cplusplus
}
#endif

#endif
