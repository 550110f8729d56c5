// The cost of opening the editor: cold, when every bitmap is decoded first,
// and warm, when the image cache still holds them; and the memory the
// decoded bitmaps take.

#include "editor/EditorBitmaps.h"
#include "editor/EditorLayout.h"
#include "editor/EditorSettings.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// The processor writes into the Documents folder and the editor its
// settings file; both go to a temporary folder instead of the user's.
struct TemporaryFolders
{
    TemporaryFolders()
    {
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        folder.getChildFile ("Documents").createDirectory();
        EditorSettings::useFolder (folder.getChildFile ("EditorSettings"));
    }
    ~TemporaryFolders() { folder.deleteRecursively(); }

    juce::File folder { juce::File::createTempFile ("zentrile-editor-bench-home") };
};
const TemporaryFolders temporaryFolders;

std::size_t decodedBytes (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    return (std::size_t) pixels.lineStride * (std::size_t) image.getHeight();
}

void openEditor (benchmark::State& state, bool cold)
{
    const juce::ScopedJuceInitialiser_GUI runtime;
    VelmarchAudioProcessor processor;
    juce::ImageCache::releaseUnusedImages();
    std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor()).reset();

    for (auto _ : state)
    {
        if (cold)
        {
            state.PauseTiming();
            juce::ImageCache::releaseUnusedImages();
            state.ResumeTiming();
        }
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        benchmark::DoNotOptimize (editor.get());
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}

void openEditorCold (benchmark::State& state) { openEditor (state, true); }
void openEditorWarm (benchmark::State& state) { openEditor (state, false); }

// Decodes every bitmap of the editor once, one after another, and reports
// the pixel memory they hold together.
void decodedBitmaps (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI runtime;
    std::size_t bytes = 0;
    std::size_t pixels = 0;

    for (auto _ : state)
    {
        juce::ImageCache::releaseUnusedImages();
        bytes = 0;
        pixels = 0;
        std::vector<juce::Image> images { EditorBitmaps::background() };
        for (const auto& child : EditorLayout::children)
            if (child.hasBitmap())
                images.push_back (EditorBitmaps::of (child));

        for (const auto& image : images)
        {
            bytes += decodedBytes (image);
            pixels += (std::size_t) image.getWidth() * (std::size_t) image.getHeight();
        }
    }

    state.counters["decoded_MiB"] = (double) bytes / (1024.0 * 1024.0);
    state.counters["megapixels"] = (double) pixels / 1.0e6;
}
} // namespace

BENCHMARK (openEditorCold)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (openEditorWarm)->Unit (benchmark::kMillisecond);
BENCHMARK (decodedBitmaps)->Unit (benchmark::kMillisecond)->Iterations (1);
