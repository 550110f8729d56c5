#pragma once

#include "platform/MessageThread.h"
#include "platform/PluginInstance.h"
#include "platform/ZentrileAU.h"

#include <memory>
#include <string>

// What a factory export hands out: the C function table of the host
// interface, bound to one PluginInstance. Creation, destruction and the state
// calls run on the library's message thread, where the processor's timers
// run too, so the processor's state tree is only ever touched from there.
class ExportedInstance
{
public:
    // A new instance with a new processor, or nullptr when the interface
    // version is not ours or the processor could not be created.
    static ZentrileAUInstance* create (uint32_t interfaceVersion);

    ExportedInstance();
    ~ExportedInstance();

private:
    static ExportedInstance& from (ZentrileAUInstance* self) noexcept;
    void fillFunctionTable() noexcept;

    MessageThreadRuntime runtime;
    std::unique_ptr<PluginInstance> instance;
    std::string name, manufacturer, version;
    ZentrileAUInstance table {};

    JUCE_DECLARE_NON_COPYABLE (ExportedInstance)
};
