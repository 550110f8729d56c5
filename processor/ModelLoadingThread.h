#pragma once

#include "model/ParsedModel.h"
#include "processor/WakeUpSignal.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Keeps a parsed copy of the model of every Boost position, read on a thread
// of its own, and hands them to the audio thread without locking, waiting,
// allocating or freeing there.
//
// Once started, the thread reads all positions, then keeps each copy up to
// date: it reads a file again when its modification time or size changed
// (looked at every few tens of milliseconds), all of them shortly after the
// last switch (rereadAllSoon()), and one position at once when asked
// (readAgain()).
//
// The audio thread takes the copy of a position with take(), copies the
// weights into its networks and gives it back with giveBack(). A copy that a
// newer read replaced meanwhile goes to the loading thread, which frees it:
// every model is allocated and freed on the loading thread.
class ModelLoadingThread
{
public:
    static constexpr int numPositions = 5;

    // Reads the model of a Boost position; nothing when no model loads.
    using Reader = std::function<std::optional<ParsedModel> (int position)>;
    // The path of the file of a Boost position, for noticing changes.
    using PathOf = std::function<std::string (int position)>;

    // The model of one position as last read, or nothing when neither the
    // file nor anything in its place loaded.
    struct CachedModel
    {
        std::optional<ParsedModel> model;
        CachedModel* nextRetired = nullptr;
    };

    ModelLoadingThread (Reader readerToUse, PathOf pathOfToUse);
    // Stops the thread, then frees every copy.
    ~ModelLoadingThread();

    // Starts the thread, which first reads every position.
    void start();
    // Waits for a read in flight to finish and stops the thread. Idempotent.
    void stop();

    // Not for the audio thread: waits until every position has been read
    // once, at most `milliseconds`. Returns whether they have.
    bool waitUntilAllRead (int milliseconds);

    // Real-time safe. The copy of `position` (0 to numPositions - 1), or
    // nullptr before it was first read. Give it back with giveBack().
    CachedModel* take (int position) noexcept;
    void giveBack (int position, CachedModel* model) noexcept;

    // Real-time safe. Asks for the file of `position` to be read again now;
    // returns the number of the request. Request numbers only grow.
    std::uint64_t readAgain (int position) noexcept;
    // Real-time safe. Whether the read for request `request` or a later one
    // has finished.
    bool hasRead (std::uint64_t request) const noexcept { return lastRead.load() >= request; }
    // Not for the audio thread: waits until hasRead (request), at most
    // `milliseconds`. Returns whether it has.
    bool waitUntilRead (std::uint64_t request, int milliseconds);

    // Real-time safe. Asks for every file to be read again once no switch
    // has come for a short while.
    void rereadAllSoon() noexcept;

private:
    // What tells whether a file changed since it was read.
    struct FileStamp
    {
        std::int64_t modified = 0;
        std::int64_t size = -1;
        bool operator== (const FileStamp& other) const noexcept { return modified == other.modified && size == other.size; }
    };

    void run();
    bool serveRequest();
    void readAll();
    void pollFiles();
    void read (int position);
    FileStamp stampOf (int position) const;
    void retire (CachedModel* model) noexcept;
    void freeRetired() noexcept;

    Reader reader;
    PathOf pathOf;
    std::array<std::atomic<CachedModel*>, numPositions> cache {};
    std::array<FileStamp, numPositions> stamps {}; // loading thread only
    std::atomic<CachedModel*> retired { nullptr };

    // The request asked for last: its number shifted left by three bits,
    // with the position in the low bits.
    std::atomic<std::uint64_t> wanted { 0 };
    std::atomic<bool> rereadAllWanted { false };
    std::atomic<bool> stopping { false };
    WakeUpSignal wakeUp;

    std::atomic<std::uint64_t> lastRead { 0 };
    std::atomic<bool> allRead { false };
    std::mutex readLock; // for readFinished only
    std::condition_variable readFinished;

    std::thread thread;
};
