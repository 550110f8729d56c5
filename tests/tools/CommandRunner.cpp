/*
 * Starts a program with posix_spawn, with stdin from /dev/null and stdout and stderr going to
 * files in a scratch folder. It then polls the child until it exits, or kills it at the deadline,
 * and returns the exit code and both outputs as text. errorLines picks out the stderr lines that
 * carry ": error: ". ScratchFolder makes a fresh folder under the home folder and removes it, with
 * everything in it, when it is destroyed.
 */
#include "tests/tools/CommandRunner.h"

#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::vector<std::string> CommandResult::errorLines() const
{
    std::vector<std::string> lines;
    for (const auto& line : juce::StringArray::fromLines (juce::String (err)))
        if (line.contains (": error: "))
            lines.push_back (line.toStdString());
    return lines;
}

CommandResult runCommand (const std::vector<std::string>& arguments, std::chrono::seconds limit)
{
    // Output goes to files rather than pipes, so a chatty child can never
    // block on a full pipe while the test waits for it.
    const ScratchFolder capture;
    const auto outPath = capture.path ("stdout");
    const auto errPath = capture.path ("stderr");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    CommandResult result;
    pid_t child = 0;
    // posix_spawn does not search PATH, so the first argument must be the program's path; the
    // child gets this process's environment.
    const auto spawned = posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (spawned != 0)
    {
        result.err = "cannot start " + arguments.front();
        return result;
    }

    // Polled rather than waited on, so that a child that hangs is killed.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool killed = false;
    int status = 0;
    for (;;)
    {
        // With WNOHANG, waitpid returns 0 while the child still runs; EINTR is retried, and any
        // other error ends the loop.
        const auto waited = ::waitpid (child, &status, WNOHANG);
        if (waited == child || (waited < 0 && errno != EINTR))
            break;
        if (! killed && std::chrono::steady_clock::now() > deadline)
        {
            ::kill (child, SIGKILL);
            killed = true;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    // A death by signal becomes 128 plus the signal's number, as shells report it, so a SIGKILL
    // gives 137.
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    // Both files are read before returning, since capture's destructor deletes them.
    result.out = capture.file ("stdout").loadFileAsString().toStdString();
    result.err = capture.file ("stderr").loadFileAsString().toStdString();
    if (killed)
        result.err += "\nkilled after " + std::to_string (limit.count()) + " s\n";
    return result;
}

// Under the test process's private home folder, so that test processes
// running side by side never pick the same folder.
ScratchFolder::ScratchFolder()
    : folder (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                  .getNonexistentChildFile ("scratch", {}, false))
{
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    folder.deleteRecursively();
}

juce::StringArray ScratchFolder::fileNames() const
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        names.add (entry.getFile().getFileName());
    // Sorted case-sensitively, so that tests can compare the result with a fixed list.
    names.sort (false);
    return names;
}
