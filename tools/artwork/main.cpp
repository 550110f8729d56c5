// zentrile-artwork: draws the editor's bitmaps from code, and the preview
// pictures made from them.
//
//   zentrile-artwork render FONT.ttf OUTDIR
//       writes every bitmap as a PNG into OUTDIR (the same source gives the
//       same pixels)
//   zentrile-artwork check FONT.ttf ARTWORKDIR
//       draws every bitmap afresh and compares its pixels with the PNG of the
//       same name in ARTWORKDIR; fails naming every one that differs
//   zentrile-artwork preview FONT.ttf ARTWORKDIR DOCSDIR
//       reads the bitmaps from ARTWORKDIR and writes editor.png (half size),
//       editor-quarter.png (the smallest window) and contact-sheet.png into
//       DOCSDIR; with --full FILE.png also the editor at its design size

#include "platform/ReplacementFile.h"
#include "tools/artwork/ArtworkRenderer.h"
#include "tools/artwork/EditorPreview.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>
#include <stdexcept>

namespace
{
constexpr const char* usage =
    "Usage: zentrile-artwork render FONT.ttf OUTDIR\n"
    "       zentrile-artwork check FONT.ttf ARTWORKDIR\n"
    "       zentrile-artwork preview FONT.ttf ARTWORKDIR DOCSDIR [--full FILE.png]\n";

struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

juce::File argumentFile (const juce::String& text)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (text);
}

juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.isEmpty())
        throw std::runtime_error ("cannot read the font " + file.getFullPathName().toStdString());
    auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    if (typeface == nullptr)
        throw std::runtime_error ("not a usable font: " + file.getFullPathName().toStdString());
    return typeface;
}

void writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        throw std::runtime_error ("cannot encode " + file.getFullPathName().toStdString());
    // Replaces the target only once the whole bitmap is on the disk, so that
    // a failed run never leaves a half-written one.
    if (! ReplacementFile::replaceContent (file.getFullPathName().toStdString(), png.getData(), png.getDataSize()))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
}

juce::File existingDirectory (const juce::String& text)
{
    const auto directory = argumentFile (text);
    if (! directory.createDirectory())
        throw std::runtime_error ("cannot create the folder " + directory.getFullPathName().toStdString());
    return directory;
}

void render (const juce::StringArray& args)
{
    if (args.size() != 3)
        throw UsageError ("render needs FONT.ttf and OUTDIR");
    const ArtworkRenderer renderer (loadTypeface (argumentFile (args[1])));
    const auto directory = existingDirectory (args[2]);
    for (const auto& bitmap : renderer.renderAll())
    {
        const auto file = directory.getChildFile (bitmap.fileName);
        writePng (bitmap.image, file);
        std::cout << "temp_binary_data_" << bitmap.resource << "  " << bitmap.fileName << "  "
                  << bitmap.image.getWidth() << " x " << bitmap.image.getHeight() << "  "
                  << file.getSize() << " bytes\n";
    }
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x)
            if (first.getPixelColour (x, y) != second.getPixelColour (x, y))
                return false;
    return true;
}

// PNG keeps colours unpremultiplied and JUCE premultiplied, so a bitmap with
// transparency is compared after the same trip through PNG that it took.
juce::Image asStoredInPng (const juce::Image& image)
{
    if (! image.hasAlphaChannel())
        return image;
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return juce::ImageFileFormat::loadFrom (png.getData(), png.getDataSize());
}

bool check (const juce::StringArray& args)
{
    if (args.size() != 3)
        throw UsageError ("check needs FONT.ttf and ARTWORKDIR");
    const ArtworkRenderer renderer (loadTypeface (argumentFile (args[1])));
    const auto directory = argumentFile (args[2]);
    auto allSame = true;
    for (const auto& bitmap : renderer.renderAll())
    {
        const auto file = directory.getChildFile (bitmap.fileName);
        const auto stored = juce::ImageFileFormat::loadFrom (file);
        if (! samePixels (stored, asStoredInPng (bitmap.image)))
        {
            std::cerr << "differs from what the generator draws: " << file.getFullPathName() << "\n";
            allSame = false;
        }
    }
    if (allSame)
        std::cout << "every bitmap matches the generator\n";
    return allSame;
}

void preview (const juce::StringArray& args)
{
    if (args.size() != 4 && ! (args.size() == 6 && args[4] == "--full"))
        throw UsageError ("preview needs FONT.ttf, ARTWORKDIR and DOCSDIR");
    const auto artwork = argumentFile (args[2]);
    const EditorPreview preview (
        [artwork] (const std::string& name) {
            const auto file = artwork.getChildFile (name);
            auto image = juce::ImageFileFormat::loadFrom (file);
            if (! image.isValid())
                throw std::runtime_error ("cannot read " + file.getFullPathName().toStdString());
            return image;
        },
        loadTypeface (argumentFile (args[1])));

    const auto docs = existingDirectory (args[3]);
    writePng (preview.composite (1274), docs.getChildFile ("editor.png"));
    writePng (preview.composite (637), docs.getChildFile ("editor-quarter.png"));
    writePng (preview.contactSheet(), docs.getChildFile ("contact-sheet.png"));
    if (args.size() == 6)
        writePng (preview.composite (EditorLayout::designWidth), argumentFile (args[5]));
}
}

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        if (args.isEmpty())
            throw UsageError ("no command given");
        if (args[0] == "render")
            render (args);
        else if (args[0] == "check")
            return check (args) ? 0 : 1;
        else if (args[0] == "preview")
            preview (args);
        else
            throw UsageError ("unknown command " + args[0].toStdString());
        return 0;
    }
    catch (const UsageError& error)
    {
        std::cerr << "zentrile-artwork: " << error.what() << "\n"
                  << usage;
        return 2;
    }
    catch (const std::exception& error)
    {
        std::cerr << "zentrile-artwork: " << error.what() << "\n";
        return 1;
    }
}
