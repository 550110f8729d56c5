#include "processor/ModelLoadingThread.h"

#include <chrono>
#include <memory>

namespace
{
// The thread also wakes this often without being asked; it then only frees
// what was given back.
constexpr int idleWakeUpMilliseconds = 1000;
} // namespace

ModelLoadingThread::ModelLoadingThread (Reader readerToUse)
    : reader (std::move (readerToUse)),
      thread ([this] { run(); })
{
}

ModelLoadingThread::~ModelLoadingThread()
{
    stopping.store (true);
    wakeUp.raise();
    thread.join();

    freeRetired();
    delete ready.exchange (nullptr);
}

std::uint64_t ModelLoadingThread::want (int position) noexcept { return ask (position, false); }

std::uint64_t ModelLoadingThread::wantAgain (int position) noexcept { return ask (position, true); }

std::uint64_t ModelLoadingThread::ask (int position, bool evenIfAskedLast) noexcept
{
    auto word = wanted.load();
    for (;;)
    {
        if (! evenIfAskedLast && (word & positionBits) == (std::uint64_t) position)
            return word >> 3;

        const auto next = (((word >> 3) + 1) << 3) | (std::uint64_t) position;
        if (wanted.compare_exchange_weak (word, next))
        {
            wakeUp.raise();
            return next >> 3;
        }
    }
}

ModelLoadingThread::LoadedModel* ModelLoadingThread::take (int position, std::uint64_t request) noexcept
{
    auto* model = ready.exchange (nullptr);
    if (model == nullptr)
        return nullptr;
    if (model->position == position && model->request >= request)
        return model;

    // Not the one asked for: back into the slot, unless a newer read has
    // taken the place meanwhile.
    LoadedModel* empty = nullptr;
    if (! ready.compare_exchange_strong (empty, model))
        retire (model);
    return nullptr;
}

void ModelLoadingThread::retire (LoadedModel* model) noexcept
{
    auto* head = retired.load();
    do
        model->nextRetired = head;
    while (! retired.compare_exchange_weak (head, model));
    wakeUp.raise();
}

bool ModelLoadingThread::waitUntilRead (std::uint64_t request, int milliseconds)
{
    std::unique_lock<std::mutex> lock (readLock);
    return readFinished.wait_for (lock, std::chrono::milliseconds (milliseconds), [&] { return hasRead (request); });
}

void ModelLoadingThread::run()
{
    std::uint64_t lastStarted = 0;
    while (! stopping.load())
    {
        freeRetired();

        const auto word = wanted.load();
        if ((word & positionBits) != noPosition && (word >> 3) > lastStarted)
        {
            lastStarted = word >> 3;
            read (word);
            continue; // a newer request may have come during the read
        }

        wakeUp.wait (idleWakeUpMilliseconds);
    }
}

void ModelLoadingThread::read (std::uint64_t word)
{
    const int position = (int) (word & positionBits);
    const auto request = word >> 3;

    try
    {
        auto loaded = std::make_unique<LoadedModel> (LoadedModel { position, request, reader (position) });

        // A model that was asked for and then not wanted any more is freed
        // here rather than handed over.
        if ((wanted.load() >> 3) == request)
            delete ready.exchange (loaded.release());
    }
    catch (...)
    {
        // Out of memory: nothing is handed over; the audio thread asks again.
    }

    {
        const std::lock_guard<std::mutex> lock (readLock);
        lastRead.store (request);
    }
    readFinished.notify_all();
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
