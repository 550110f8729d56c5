/*
 * Finds the editor's embedded bitmaps by resource name and decodes them through juce::ImageCache.
 * decodeAll fills the cache in advance. It sorts the resources by pixel count and shares them
 * between threads through one atomic index, so each resource is decoded by one thread.
 */
#include "editor/EditorBitmaps.h"

#include "BinaryData.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace EditorBitmaps
{
namespace
{
struct Resource
{
    const void* data;
    int size;
    int pixels;
};

std::vector<Resource> resourcesLargestFirst()
{
    std::vector<Resource> resources;
    for (const auto& child : EditorLayout::children)
    {
        int size = 0;
        // A child whose name is not found in BinaryData is left out.
        if (const auto* data = child.hasBitmap() ? BinaryData::getNamedResource (std::string (child.resourceName).c_str(), size) : nullptr)
            resources.push_back ({ data, size, child.frameWidth * child.bitmapHeight() });
    }
    resources.push_back ({ BinaryData::temp_binary_data_17, BinaryData::temp_binary_data_17Size,
                           EditorLayout::designWidth * EditorLayout::designHeight });

    // For example, the drive strip, 332 × (64 × 344) = 7,309,312 pixels, sorts ahead of the
    // background, 2548 × 1476 = 3,760,848.
    std::sort (resources.begin(), resources.end(), [] (const auto& a, const auto& b) { return a.pixels > b.pixels; });
    return resources;
}

class Helper : public juce::Thread
{
public:
    explicit Helper (std::function<void()> workToDo)
        : juce::Thread ("Zentrile bitmaps"), work (std::move (workToDo)) {}
    // With no timeout, destroying a helper blocks until its loop has run out.
    ~Helper() override { waitForThreadToExit (-1); }

    void run() override { work(); }

private:
    std::function<void()> work;
};
} // namespace

juce::Image of (const EditorLayout::Child& child)
{
    int size = 0;
    const auto* data = child.hasBitmap() ? BinaryData::getNamedResource (std::string (child.resourceName).c_str(), size) : nullptr;
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

juce::Image background()
{
    return juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_17, BinaryData::temp_binary_data_17Size);
}

void decodeAll()
{
    const auto resources = resourcesLargestFirst();
    std::atomic<size_t> next { 0 };

    // The calling thread decodes too, so all of them get decoded even where
    // no helper thread can be started.
    const auto decodeRemaining = [&resources, &next] {
        // Each next++ hands out an index once; a thread stops on an index past the end.
        for (size_t i = next++; i < resources.size(); i = next++)
            juce::ImageCache::getFromMemory (resources[i].data, resources[i].size);
    };

    const auto cores = (size_t) std::max (1, juce::SystemStats::getNumCpus());
    // Both operands are at least 1, so this never underflows; 8 cores and 16 resources give 7
    // helpers.
    const auto helperCount = std::min (cores, resources.size()) - 1;
    std::vector<std::unique_ptr<Helper>> helpers;
    for (size_t i = 0; i < helperCount; ++i)
        if (auto helper = std::make_unique<Helper> (decodeRemaining); helper->startThread())
            helpers.push_back (std::move (helper));

    decodeRemaining();
    // The helpers use resources and next on this stack, so they must finish before the function
    // returns.
    helpers.clear();
}
} // namespace EditorBitmaps
