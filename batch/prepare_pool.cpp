#include "batch/prepare_pool.h"

#include <sched.h>

#include <algorithm>
#include <new>

#include "batch/file_pipeline.h"
#include "files/text_holder.h"
#include "system/held_signals.h"

namespace tersanova::batch {
namespace {

// Texts prepared ahead of the store may hold this much memory; a worker waits beyond it (one
// file is always let through, however large, so the batch goes on).
constexpr std::size_t kBytesAhead = std::size_t{64} << 20;
constexpr std::size_t kJobsAheadPerWorker = 4;

}  // namespace

unsigned ProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) {
            return static_cast<unsigned>(count);
        }
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

bool PreparePool::Takes(const FileJob& job, const Sink& sink) {
    return job.input_fd < 0 && job.treatment != Treatment::CopiedOnly &&
           sink.kind != Sink::Kind::Descriptor;
}

void PreparePool::Prepared::Replay(RowObserver& observer) const {
    if (started) {
        observer.RowStarted(*started, text_length);
    }
    if (completed) {
        observer.RowCompleted(row);
    }
}

namespace {

// Keeps what a worker's row went through, for the caller to tell its own observer in job order.
class RowRecorder final : public RowObserver {
  public:
    explicit RowRecorder(PreparePool::Prepared& prepared) : prepared_(prepared) {}
    void RowStarted(const FileRow& row, std::size_t text_length) override {
        prepared_.started = row;
        prepared_.text_length = text_length;
    }
    void RowCompleted(const FileRow&) override { prepared_.completed = true; }

  private:
    PreparePool::Prepared& prepared_;
};

}  // namespace

PreparePool::PreparePool(std::span<const FileJob> jobs, const Sink& sink,
                         const FileSettings& settings, const Precompress& precompress,
                         unsigned workers)
    : jobs_(jobs),
      sink_(sink),
      settings_(settings),
      precompress_(precompress),
      window_(std::max(1u, workers) * kJobsAheadPerWorker),
      slots_(jobs.size()) {
    try {
        for (unsigned w = 0; w < std::max(1u, workers); ++w) {
            threads_.push_back(ThreadWithSignalsHeld([this] { Work(); }));
        }
    } catch (...) {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_) thread.join();
        throw;
    }
}

PreparePool::~PreparePool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void PreparePool::Work() {
    TextHolder holder;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] {
            return stopping_ || next_ >= jobs_.size() ||
                   (next_ < taken_ + window_ && (bytes_ < kBytesAhead || next_ == taken_));
        });
        if (stopping_ || next_ >= jobs_.size()) {
            return;
        }
        const std::size_t index = next_++;
        if (!Takes(jobs_[index], sink_)) {
            continue;
        }
        lock.unlock();
        Prepared prepared;
        RowRecorder rows(prepared);
        try {
            prepared.row = PrepareFile(jobs_[index], sink_, holder, settings_, rows);
            prepared.siblings = SiblingsOf(jobs_[index], holder.Read(), sink_, precompress_);
            prepared.text = holder.Take();
            prepared.source = holder.Source();
        } catch (...) {
            prepared.error = std::current_exception();
        }
        holder.Clear();
        lock.lock();
        bytes_ += prepared.text.size();
        slots_[index].prepared = std::move(prepared);
        slots_[index].ready = true;
        changed_.notify_all();
    }
}

void PreparePool::Reach(std::size_t index) {
    {
        const std::lock_guard lock(mutex_);
        taken_ = std::max(taken_, index);
    }
    changed_.notify_all();
}

PreparePool::Prepared PreparePool::Take(std::size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return slots_[index].ready; });
    Prepared prepared = std::move(slots_[index].prepared);
    slots_[index] = Slot();
    bytes_ -= std::min(bytes_, prepared.text.size());
    taken_ = std::max(taken_, index + 1);
    lock.unlock();
    changed_.notify_all();
    return prepared;
}

}  // namespace tersanova::batch
