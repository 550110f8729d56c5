/*
 * Keeps plug-in state as named byte blobs in a map and exposes the map through a C dictionary
 * whose callbacks reach it through the context pointer.
 */
#pragma once

#include "platform/ZentrileAU.h"

#include <map>
#include <string>
#include <vector>

// A host-side state dictionary kept in memory, handed to the plug-in through
// the C interface's dictionary callbacks.
class MemoryStateDictionary
{
public:
    using Bytes = std::vector<unsigned char>;

    MemoryStateDictionary()
    {
        // The callbacks are captureless lambdas, so they convert to plain function pointers and
        // can find the object only through this context; that is why copying is deleted.
        dictionary.context = this;
        dictionary.get = [] (void* context, const char* key, const void** data, size_t* size) -> int {
            const auto& stored = static_cast<MemoryStateDictionary*> (context)->entries;
            const auto found = stored.find (key);
            // The pointer handed out points into the stored vector, so it stays valid only until
            // that key is set again or the dictionary is destroyed.
            if (found == stored.end())
                return 0;
            *data = found->second.data();
            *size = found->second.size();
            return 1;
        };
        dictionary.set = [] (void* context, const char* key, const void* data, size_t size) -> int {
            const auto* bytes = static_cast<const unsigned char*> (data);
            // Setting a key that already exists replaces its bytes.
            static_cast<MemoryStateDictionary*> (context)->entries[key] = Bytes (bytes, bytes + size);
            return 1;
        };
    }

    MemoryStateDictionary (const MemoryStateDictionary&) = delete;
    MemoryStateDictionary& operator= (const MemoryStateDictionary&) = delete;

    const ZentrileAUStateDictionary* get() const noexcept { return &dictionary; }

    std::map<std::string, Bytes> entries;

private:
    ZentrileAUStateDictionary dictionary {};
};
