#include "ui/background_batch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <exception>
#include <thread>
#include <utility>

namespace tersanova {
namespace {

// Observes the batch on its thread and hands each report to the window's observer, queued on the
// window's thread in the order it came.
class QueuedObserver final : public batch::BatchObserver {
  public:
    QueuedObserver(QObject& window_thread, batch::BatchObserver& target)
        : window_thread_(window_thread), target_(target) {}

    void FileStarting(std::size_t index, std::size_t total) override {
        Post([this, index, total] { target_.FileStarting(index, total); });
    }
    void RowStarted(const FileRow& row, std::size_t text_length) override {
        Post([this, row, text_length] { target_.RowStarted(row, text_length); });
    }
    void RowCompleted(const FileRow& row) override {
        Post([this, row] { target_.RowCompleted(row); });
    }
    void FileDone(std::size_t index, const FileRow& row) override {
        Post([this, index, row] { target_.FileDone(index, row); });
    }
    void FileCopied(std::size_t index) override {
        Post([this, index] { target_.FileCopied(index); });
    }
    void FileFailed(std::size_t index, const Exception& error) override {
        // Its message and reason are all that a report shows.
        Post([this, index, kept = Exception(error)] { target_.FileFailed(index, kept); });
    }

    template <class Call>
    void Post(Call&& call) {
        QMetaObject::invokeMethod(&window_thread_, std::forward<Call>(call), Qt::QueuedConnection);
    }

  private:
    QObject& window_thread_;
    batch::BatchObserver& target_;
};

}  // namespace

void RunInBackground(std::span<const batch::FileJob> jobs, const batch::FileSettings& settings,
                     const batch::BatchOptions& options, batch::BatchObserver& observer) {
    QObject window_thread;  // lives on the calling thread; the reports are queued to it
    QueuedObserver queued(window_thread, observer);
    bool ended = false;
    std::exception_ptr escaped;
    std::thread batch_thread([&] {
        try {
            batch::RunBatch(jobs, settings, options, queued);
        } catch (...) {
            escaped = std::current_exception();
        }
        // Queued after every report, so it is reached after them.
        queued.Post([&ended] { ended = true; });
    });
    // The window's events meanwhile. Not an event loop of its own: a request to leave every loop
    // (the application ending) must not end this one before the batch has.
    while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    batch_thread.join();
    if (escaped) std::rethrow_exception(escaped);
}

}  // namespace tersanova
