#include "PluginFormats.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
// JUCE's LV2 hosting finds bundles only in ~/.lv2 and the system folders, so
// the process gets a temporary home folder holding a link to the built
// bundle. Made during static initialisation, before JUCE asks for the home
// folder; the processors loaded here write their model files and presets
// under it too.
class HomeWithBundleLink
{
public:
    HomeWithBundleLink()
    {
        std::filesystem::create_directories (home.path() / ".lv2");
        std::filesystem::create_directory_symlink (ZENTRILE_LV2_BUNDLE, home.path() / ".lv2" / "Zentrile.lv2");
        ::unsetenv ("LV2_PATH");
    }

private:
    TemporaryHome home { "zentrile-format-home" };
};

const HomeWithBundleLink temporaryHome;

// Xlib's own handler ends the process on any error. JUCE's window code asks
// for window-manager atoms that a bare X server (as xvfb-run starts) does
// not have and then sets properties with them; a JUCE application installs
// a handler that lets such errors pass, and so does this host.
// Windows that are already gone give more of them while an editor closes.
int ignoreXError (Display*, XErrorEvent* event)
{
    static int count = 0;
    if (count++ == 0)
        std::fprintf (stderr, "X error %d (request %d) ignored; later ones are not reported\n",
                      (int) event->error_code, (int) event->request_code);
    return 0;
}

// The JUCE runtime and the formats, from before the first test to after the
// last.
class HostEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        XSetErrorHandler (ignoreXError);
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        vst3 = std::make_unique<juce::VST3PluginFormat>();
        lv2 = std::make_unique<juce::LV2PluginFormat>();
    }

    void TearDown() override
    {
        lv2.reset();
        vst3.reset();
        initialiser.reset();
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    std::unique_ptr<juce::VST3PluginFormat> vst3;
    std::unique_ptr<juce::LV2PluginFormat> lv2;
};

auto* const environment = dynamic_cast<HostEnvironment*> (::testing::AddGlobalTestEnvironment (new HostEnvironment));

juce::AudioPluginFormat& formatFor (PluginFormats::Format format)
{
    if (format == PluginFormats::Format::vst3)
        return *environment->vst3;
    return *environment->lv2;
}

juce::String identifierFor (PluginFormats::Format format)
{
    return format == PluginFormats::Format::vst3 ? juce::String (ZENTRILE_VST3_BUNDLE) : juce::String (ZENTRILE_LV2_URI);
}

// The text of the LV2 state string property in a saved LV2 state: where the
// quoted base-64 text starts and ends.
juce::Range<int> lv2StateStringIn (const juce::String& turtle)
{
    const auto property = turtle.indexOf ("StateString");
    if (property < 0)
        return {};
    const auto open = turtle.indexOfChar (property, '"');
    const auto close = open < 0 ? -1 : turtle.indexOfChar (open + 1, '"');
    if (close < 0)
        return {};
    return { open + 1, close };
}
} // namespace

namespace PluginFormats
{
const char* nameOf (Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate, int blockSize)
{
    juce::OwnedArray<juce::PluginDescription> types;
    formatFor (format).findAllTypesForFile (types, identifierFor (format));
    if (types.size() != 1)
    {
        ADD_FAILURE() << nameOf (format) << ": " << types.size() << " plug-ins found at " << identifierFor (format);
        return {};
    }

    juce::String error;
    auto instance = formatFor (format).createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << nameOf (format) << ": " << error;
    return instance;
}

juce::MemoryBlock pluginBlobIn (Format format, const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock blob;
    if (format == Format::vst3)
    {
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (const auto* component = xml->getChildByName ("IComponent"))
                blob.fromBase64Encoding (component->getAllSubText());
        return blob;
    }

    const auto turtle = hostState.toString();
    const auto text = lv2StateStringIn (turtle);
    if (! text.isEmpty())
        blob.fromBase64Encoding (turtle.substring (text.getStart(), text.getEnd()));
    return blob;
}

juce::MemoryBlock withPluginBlob (Format format, const juce::MemoryBlock& hostState, const juce::MemoryBlock& pluginBlob)
{
    juce::MemoryBlock result;
    if (format == Format::vst3)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
            return result;
        auto* component = xml->getChildByName ("IComponent");
        component->deleteAllTextElements();
        component->addTextElement (pluginBlob.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    const auto turtle = hostState.toString();
    const auto text = lv2StateStringIn (turtle);
    if (text.isEmpty())
        return result;
    const auto replaced = turtle.replaceSection (text.getStart(), text.getLength(), pluginBlob.toBase64Encoding());
    result.append (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
    return result;
}
} // namespace PluginFormats
