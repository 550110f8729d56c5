#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Hostile state blobs too large to keep as fixtures: the binary
// juce::ValueTree stream form, written byte by byte. Counts of 1 take the
// compressed form 0x01 0x01.
namespace CraftedStateBlobs
{
// A root "Zentrile" with `levels` - 1 trees nested below it, one child each.
inline juce::MemoryBlock nestedTrees (int levels)
{
    juce::MemoryOutputStream out;
    out.write ("Zentrile", 9);
    for (int level = 1; level < levels; ++level)
    {
        const char oneChildFollows[] = { 0, 1, 1, 'C', 0 }; // no properties, one child, its type
        out.write (oneChildFollows, sizeof oneChildFollows);
    }
    const char leaf[] = { 0, 0 };
    out.write (leaf, sizeof leaf);
    return out.getMemoryBlock();
}

// A root with one property "v" holding `levels` - 1 arrays nested in one
// another (with the root, `levels` levels).
inline juce::MemoryBlock nestedArrays (int levels)
{
    juce::MemoryOutputStream out;
    const char root[] = { 'Z', 'e', 'n', 't', 'r', 'i', 'l', 'e', 0, 1, 1, 'v', 0 };
    out.write (root, sizeof root);
    for (int level = 2; level < levels; ++level)
    {
        const char arrayOfOne[] = { 1, 1, 7, 1, 1 }; // size 1, array marker, one element
        out.write (arrayOfOne, sizeof arrayOfOne);
    }
    const char emptyArrayAndNoChildren[] = { 1, 1, 7, 0, 0 };
    out.write (emptyArrayAndNoChildren, sizeof emptyArrayAndNoChildren);
    return out.getMemoryBlock();
}

// A root with `count` properties whose names are `nameLength` characters
// long and distinct, each holding a string of `valueLength` characters.
inline juce::MemoryBlock manyProperties (int count, int nameLength, int valueLength)
{
    juce::ValueTree root ("Zentrile");
    const auto text = juce::String::repeatedString ("v", valueLength);
    for (int i = 0; i < count; ++i)
        root.setProperty (juce::String (i).paddedLeft ('p', nameLength), text, nullptr);

    juce::MemoryOutputStream out;
    root.writeToStream (out);
    return out.getMemoryBlock();
}

// The largest blob of 1 MB that the check accepts: the most properties
// allowed, with as many bytes of names as allowed and the rest in values.
inline juce::MemoryBlock mostEntriesAndNamesIn1MB (int maximumEntries, size_t maximumNameBytes)
{
    const int count = maximumEntries - 1;
    const int nameLength = (int) (maximumNameBytes - 8) / count;
    return manyProperties (count, nameLength, (1 << 20) / count - nameLength - 8);
}
} // namespace CraftedStateBlobs
