/*
 * Builds the C function table for one plug-in instance and routes each entry to the PluginInstance
 * it owns. create checks the interface version, constructs the object and hands the host a pointer
 * to the table inside it. The table's implementation field points back to the object, from uses it
 * to recover that object, and dispose deletes it. Creation, destruction and state save and restore
 * run on the message thread through runtime.callAndWait, while the other entries call the instance
 * directly on the caller's thread.
 */
#include "platform/ExportedInstance.h"

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

ZentrileAUInstance* ExportedInstance::create (uint32_t interfaceVersion)
{
    // A version mismatch returns before any object or runtime is created.
    if (interfaceVersion != ZENTRILE_AU_INTERFACE_VERSION)
        return nullptr;

    // If the processor could not be made, the unique_ptr deletes the object on return, which also
    // drops its hold on the runtime.
    auto exported = std::unique_ptr<ExportedInstance> (new ExportedInstance());
    if (exported->instance == nullptr)
        return nullptr;

    // Ownership passes to the host until it calls dispose; the handle is the embedded table, not
    // the object itself.
    return &exported.release()->table;
}

ExportedInstance::ExportedInstance()
{
    runtime.callAndWait ([this] {
        // Exactly one processor per instance, made by the plug-in's own
        // creation function and told which kind of wrapper hosts it. Nothing
        // may throw past the C interface: a failure leaves no instance.
        try
        {
            if (auto processor = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_AudioUnit))
            {
                // The name is copied into a member so getDescription can hand out c_str pointers
                // that last as long as the instance.
                name = processor->getName().toStdString();
                instance = std::make_unique<PluginInstance> (std::move (processor));
            }
        }
        catch (...)
        {
            // Discards any instance already made, so create sees nullptr and returns no instance.
            instance.reset();
        }
    });

    // Kept in members for the same reason as name: their c_str pointers go out through
    // getDescription.
    manufacturer = JucePlugin_Manufacturer;
    version = JucePlugin_VersionString;
    fillFunctionTable();
}

ExportedInstance::~ExportedInstance()
{
    // Deletes the processor on the message thread, where it was created and
    // where its timers run.
    runtime.callAndWait ([this] { instance.reset(); });
}

ExportedInstance& ExportedInstance::from (ZentrileAUInstance* self) noexcept
{
    return *static_cast<ExportedInstance*> (self->implementation);
}

void ExportedInstance::fillFunctionTable() noexcept
{
    table.interfaceVersion = ZENTRILE_AU_INTERFACE_VERSION;
    table.implementation = this;

    // Deleting runs the destructor, which releases the processor on the message thread.
    table.dispose = [] (ZentrileAUInstance* self) { delete &from (self); };

    table.getDescription = [] (ZentrileAUInstance* self, ZentrileAUDescription* description) {
        if (description == nullptr)
            return;
        auto& exported = from (self);
        // These pointers stay valid until dispose.
        description->name = exported.name.c_str();
        description->manufacturer = exported.manufacturer.c_str();
        description->version = exported.version.c_str();
        description->manufacturerCode = (uint32_t) JucePlugin_ManufacturerCode;
        description->subtypeCode = (uint32_t) JucePlugin_PluginCode;
        description->versionNumber = (uint32_t) JucePlugin_VersionCode;
    };

    table.getBusInfo = [] (ZentrileAUInstance* self, int isInput, ZentrileAUBusInfo* info) -> ZentrileAUStatus {
        // Only info is checked for null; self must be a handle returned by create, whose instance
        // is never null.
        return info == nullptr ? ZentrileAUStatusInvalidArgument
                               : from (self).instance->getBusInfo (isInput != 0, *info);
    };

    table.initialise = [] (ZentrileAUInstance* self, double sampleRate, uint32_t maxFrames, uint32_t numChannels) -> ZentrileAUStatus {
        // Runs on the calling thread, not the message thread.
        return from (self).instance->initialise (sampleRate, maxFrames, numChannels);
    };

    table.uninitialise = [] (ZentrileAUInstance* self) { from (self).instance->uninitialise(); };

    table.render = [] (ZentrileAUInstance* self, const float* const* input, float* const* output, uint32_t numFrames) -> ZentrileAUStatus {
        return from (self).instance->render (input, output, numFrames);
    };

    table.setBypass = [] (ZentrileAUInstance* self, int bypassed) { from (self).instance->setBypass (bypassed != 0); };
    table.getBypass = [] (ZentrileAUInstance* self) { return from (self).instance->isBypassed() ? 1 : 0; };

    table.getParameterCount = [] (ZentrileAUInstance* self) {
        return (uint32_t) from (self).instance->getParameters().size();
    };

    table.getParameterInfo = [] (ZentrileAUInstance* self, uint32_t index, ZentrileAUParameterInfo* info) -> ZentrileAUStatus {
        if (info == nullptr)
            return ZentrileAUStatusInvalidArgument;
        // Takes an index in the processor's order, whereas setParameter and getParameter take a
        // host identifier.
        return from (self).instance->getParameters().getInfo (index, *info) ? ZentrileAUStatusOk
                                                                            : ZentrileAUStatusUnknownParameter;
    };

    table.setParameter = [] (ZentrileAUInstance* self, uint32_t hostIdentifier, float value) -> ZentrileAUStatus {
        return from (self).instance->getParameters().setValue (hostIdentifier, value);
    };

    table.getParameter = [] (ZentrileAUInstance* self, uint32_t hostIdentifier, float* value) -> ZentrileAUStatus {
        return value == nullptr ? ZentrileAUStatusInvalidArgument
                                : from (self).instance->getParameters().getValue (hostIdentifier, *value);
    };

    table.saveState = [] (ZentrileAUInstance* self, const ZentrileAUStateDictionary* dictionary) -> ZentrileAUStatus {
        if (dictionary == nullptr)
            return ZentrileAUStatusInvalidArgument;
        auto& exported = from (self);
        ZentrileAUStatus status = ZentrileAUStatusOk;
        // Blocks until the message thread has run the call; status is captured by reference and
        // written there before callAndWait returns.
        exported.runtime.callAndWait ([&] { status = exported.instance->saveState (*dictionary); });
        return status;
    };

    table.restoreState = [] (ZentrileAUInstance* self, const ZentrileAUStateDictionary* dictionary) -> ZentrileAUStatus {
        if (dictionary == nullptr)
            return ZentrileAUStatusInvalidArgument;
        auto& exported = from (self);
        ZentrileAUStatus status = ZentrileAUStatusOk;
        exported.runtime.callAndWait ([&] { status = exported.instance->restoreState (*dictionary); });
        return status;
    };
}
