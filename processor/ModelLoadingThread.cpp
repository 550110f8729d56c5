#include "processor/ModelLoadingThread.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

namespace
{
// How often the files are looked at for changes.
constexpr int pollMilliseconds = 50;
// How long after the last switch all files are read again: switches in
// quick succession cause one reread, which does not compete with the
// blocks that switch.
constexpr auto rereadDelay = std::chrono::milliseconds (100);
} // namespace

ModelLoadingThread::ModelLoadingThread (Reader readerToUse, PathOf pathOfToUse)
    : reader (std::move (readerToUse)),
      pathOf (std::move (pathOfToUse))
{
}

ModelLoadingThread::~ModelLoadingThread()
{
    stop();
    freeRetired();
    for (auto& slot : cache)
        delete slot.exchange (nullptr);
}

void ModelLoadingThread::start()
{
    if (! thread.joinable())
        thread = std::thread ([this] { run(); });
}

void ModelLoadingThread::stop()
{
    stopping.store (true);
    wakeUp.raise();
    if (thread.joinable())
        thread.join();
}

bool ModelLoadingThread::waitUntilAllRead (int milliseconds)
{
    std::unique_lock<std::mutex> lock (readLock);
    return readFinished.wait_for (lock, std::chrono::milliseconds (milliseconds), [&] { return allRead.load(); });
}

ModelLoadingThread::CachedModel* ModelLoadingThread::take (int position) noexcept
{
    return cache[(size_t) position].exchange (nullptr);
}

void ModelLoadingThread::giveBack (int position, CachedModel* model) noexcept
{
    // A newer read has taken the place meanwhile: this copy is outdated.
    CachedModel* empty = nullptr;
    if (! cache[(size_t) position].compare_exchange_strong (empty, model))
        retire (model);
}

std::uint64_t ModelLoadingThread::readAgain (int position) noexcept
{
    auto word = wanted.load();
    std::uint64_t next;
    do
        next = (((word >> 3) + 1) << 3) | (std::uint64_t) position;
    while (! wanted.compare_exchange_weak (word, next));
    wakeUp.raise();
    return next >> 3;
}

bool ModelLoadingThread::waitUntilRead (std::uint64_t request, int milliseconds)
{
    std::unique_lock<std::mutex> lock (readLock);
    return readFinished.wait_for (lock, std::chrono::milliseconds (milliseconds), [&] { return hasRead (request); });
}

void ModelLoadingThread::rereadAllSoon() noexcept
{
    // Not woken: the thread sees the flag at its next look at the files,
    // well before the reread is due, and the switch spares a system call.
    rereadAllWanted.store (true);
}

void ModelLoadingThread::run()
{
    readAll();
    {
        const std::lock_guard<std::mutex> lock (readLock);
        allRead.store (true);
    }
    readFinished.notify_all();

    using Clock = std::chrono::steady_clock;
    auto nextPoll = Clock::now();
    std::optional<Clock::time_point> rereadAt;
    while (! stopping.load())
    {
        freeRetired();
        if (serveRequest())
            continue;

        if (rereadAllWanted.exchange (false))
            rereadAt = Clock::now() + rereadDelay;
        if (rereadAt.has_value() && Clock::now() >= *rereadAt)
        {
            rereadAt.reset();
            readAll();
            continue;
        }

        if (Clock::now() >= nextPoll)
        {
            pollFiles();
            nextPoll = Clock::now() + std::chrono::milliseconds (pollMilliseconds);
        }

        auto wakeAt = nextPoll;
        if (rereadAt.has_value() && *rereadAt < wakeAt)
            wakeAt = *rereadAt;
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds> (wakeAt - Clock::now()).count();
        wakeUp.wait ((int) std::clamp<long long> (wait + 1, 1, pollMilliseconds));
    }
}

bool ModelLoadingThread::serveRequest()
{
    const auto word = wanted.load();
    const auto request = word >> 3;
    if (request <= lastRead.load())
        return false;

    read ((int) (word & 7));
    {
        const std::lock_guard<std::mutex> lock (readLock);
        lastRead.store (request);
    }
    readFinished.notify_all();
    return true;
}

void ModelLoadingThread::readAll()
{
    for (int position = 0; position < numPositions && ! stopping.load(); ++position)
    {
        // A read asked for meanwhile goes first: an offline block waits
        // for it.
        serveRequest();
        read (position);
    }
}

void ModelLoadingThread::pollFiles()
{
    for (int position = 0; position < numPositions && ! stopping.load(); ++position)
        if (! (stampOf (position) == stamps[(size_t) position]))
            read (position);
}

void ModelLoadingThread::read (int position)
{
    try
    {
        // Stamped before the read: a change during the read is seen at the
        // next look.
        const auto stamp = stampOf (position);
        auto model = std::make_unique<CachedModel> (CachedModel { reader (position) });
        delete cache[(size_t) position].exchange (model.release());
        stamps[(size_t) position] = stamp;
    }
    catch (...)
    {
        // Out of memory: the copy there stays; the next look tries again.
    }
}

ModelLoadingThread::FileStamp ModelLoadingThread::stampOf (int position) const
{
    namespace fs = std::filesystem;
    const fs::path path (pathOf (position));
    std::error_code error;
    FileStamp stamp;
    const auto modified = fs::last_write_time (path, error);
    if (! error)
        stamp.modified = (std::int64_t) modified.time_since_epoch().count();
    const auto size = fs::file_size (path, error);
    if (! error)
        stamp.size = (std::int64_t) size;
    return stamp;
}

void ModelLoadingThread::retire (CachedModel* model) noexcept
{
    auto* head = retired.load();
    do
        model->nextRetired = head;
    while (! retired.compare_exchange_weak (head, model));
    wakeUp.raise();
}

void ModelLoadingThread::freeRetired() noexcept
{
    auto* model = retired.exchange (nullptr);
    while (model != nullptr)
    {
        auto* next = model->nextRetired;
        delete model;
        model = next;
    }
}
