#pragma once

#include "model/ParsedModel.h"
#include "processor/WakeUpSignal.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Reads Boost models on a thread of its own and hands them to the audio
// thread without locking, waiting, allocating or freeing there.
//
// Any thread asks for a Boost position with want(). The loading thread reads
// the position asked for last (asks it has not started on are skipped) and
// leaves the result in a hand-over slot of one place. The audio thread takes
// it with take(), copies the weights into its networks and gives the object
// back with retire(); the loading thread frees it. So every model is
// allocated and freed on a thread that is not the audio thread.
class ModelLoadingThread
{
public:
    // Reads the model of a Boost position; nothing when no model loads.
    using Reader = std::function<std::optional<ParsedModel> (int position)>;

    // One read: the model of `position` read for request `request` or
    // nothing when neither the file nor anything in its place loaded.
    struct LoadedModel
    {
        int position;
        std::uint64_t request;
        std::optional<ParsedModel> model;
        LoadedModel* nextRetired = nullptr;
    };

    static constexpr int highestPosition = 6;

    explicit ModelLoadingThread (Reader readerToUse);
    // Waits for a read in flight to finish, then frees what was never taken
    // or was given back.
    ~ModelLoadingThread();

    // Real-time safe. Asks for `position` (0 to highestPosition) unless it
    // is already the position asked for last; returns the number of the
    // request that stands for it. Request numbers only grow.
    std::uint64_t want (int position) noexcept;

    // Real-time safe. Asks for `position` with a new request, also when it
    // is the position asked for last: the file is read again.
    std::uint64_t wantAgain (int position) noexcept;

    // Real-time safe. Whether the read for request `request` or a later one
    // has finished.
    bool hasRead (std::uint64_t request) const noexcept { return lastRead.load() >= request; }

    // Real-time safe. The model of `position` read for request `request` or
    // a later one, or nullptr while there is none; hand it back with
    // retire() once used. A model of another position or an older request
    // is left for whoever wants it, or freed when a newer one comes.
    LoadedModel* take (int position, std::uint64_t request) noexcept;

    // Real-time safe. Gives a taken model back, for freeing on the loading
    // thread.
    void retire (LoadedModel* model) noexcept;

    // Not for the audio thread: waits until the read for request `request`
    // or a later one has finished, at most `milliseconds`. Returns whether
    // it has.
    bool waitUntilRead (std::uint64_t request, int milliseconds);

private:
    void run();
    std::uint64_t ask (int position, bool evenIfAskedLast) noexcept;
    void read (std::uint64_t word);
    void freeRetired() noexcept;

    Reader reader;
    // The request asked for last: its number shifted left by three bits,
    // with the position in the low bits (noPosition before the first).
    static constexpr std::uint64_t positionBits = 7;
    static constexpr std::uint64_t noPosition = 7;
    std::atomic<std::uint64_t> wanted { noPosition };
    std::atomic<LoadedModel*> ready { nullptr };
    std::atomic<LoadedModel*> retired { nullptr };
    std::atomic<bool> stopping { false };
    WakeUpSignal wakeUp;

    std::atomic<std::uint64_t> lastRead { 0 };
    std::mutex readLock; // for readFinished only
    std::condition_variable readFinished;

    std::thread thread;
};
