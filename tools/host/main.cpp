// zentrile-host: runs the plug-in without a DAW, through the same host
// interface library that a host would load.

#include "tools/host/CommandLine.h"
#include "tools/host/HostError.h"
#include "tools/host/InfoPrinter.h"
#include "tools/host/PluginLibrary.h"
#include "tools/host/RenderCommand.h"

#include <iostream>

namespace
{
// Printed for --help with any command, or for the help command; it documents the exit codes that
// main returns.
constexpr const char* usage =
    "Usage:\n"
    "  zentrile-host info [--library PATH]\n"
    "      Prints the plug-in's name, buses and parameters as a host sees them.\n"
    "  zentrile-host render IN OUT [options]\n"
    "      Renders IN (WAV or AIFF, mono or stereo) through the plug-in into OUT\n"
    "      (.wav, .aif or .aiff; 24-bit unless --float).\n"
    "      --set ID=VALUE      set a parameter first (repeatable; see 'info' for IDs)\n"
    "      --state FILE        restore a saved state or preset file first\n"
    "      --save-state FILE   save the plug-in's state after rendering\n"
    "      --block-size N      render in blocks of N samples (default 512)\n"
    "      --float             write 32-bit float samples (WAV only)\n"
    "  Common option:\n"
    "      --library PATH      the plug-in library (default: libZentrileAU.so beside\n"
    "                          this program)\n"
    "Exit status: 0 on success, 1 when a file or the plug-in fails, 2 on bad usage.\n";

int runInfoCommand (const CommandLine& commandLine)
{
    // Only --library is accepted here; any other option or any positional argument is a usage
    // error.
    commandLine.requireOnly ({ "--library" });
    if (! commandLine.getPositional().empty())
        throw HostError::usage ("info takes no arguments");

    // The instance is declared after the library, so it is destroyed first, while the library is
    // still loaded.
    const PluginLibrary library (commandLine.getValue ("--library", PluginLibrary::defaultPath()));
    const auto instance = library.createInstance();
    printPluginInfo (*instance, std::cout);
    return 0;
}

int run (int argc, const char* const* argv)
{
    const CommandLine commandLine (argc, argv);

    // Checked before the command is dispatched, so "render --help" prints the usage instead of
    // rendering.
    if (commandLine.hasOption ("--help") || commandLine.getCommand() == "help")
    {
        std::cout << usage;
        return 0;
    }

    if (commandLine.getCommand() == "info")
        return runInfoCommand (commandLine);
    if (commandLine.getCommand() == "render")
        return runRenderCommand (commandLine, std::cout);
    // Reached when no command word was given at all, as distinct from an unrecognised one.
    if (commandLine.getCommand().empty())
        throw HostError::usage ("no command given (info or render; see zentrile-host --help)");

    throw HostError::usage ("unknown command '" + commandLine.getCommand() + "' (info or render; see zentrile-host --help)");
}
} // namespace

// A HostError supplies its own exit code, and any other standard exception exits with 1. Both
// print a single line to stderr, and nothing of the partial run is undone here.
int main (int argc, char* argv[])
{
    try
    {
        return run (argc, argv);
    }
    catch (const HostError& error)
    {
        std::cerr << "zentrile-host: error: " << error.what() << std::endl;
        return error.exitCode();
    }
    catch (const std::exception& error)
    {
        std::cerr << "zentrile-host: error: " << error.what() << std::endl;
        return 1;
    }
}
