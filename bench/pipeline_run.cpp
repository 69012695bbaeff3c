// The per-file pipeline of a batch, without windows and without a report, for timing against
// cp and cat:  pipeline_run FILE...      compresses the files in place;
//              pipeline_run -c FILE...   writes the compressed texts to standard output.
// Each file is loaded (line breaks normalised), counted, filtered, counted again and stored, by
// the batch loop the command-line tool runs.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "system/charset.h"
#include "system/memory_reuse.h"

namespace {

using namespace tersanova;

// Sums the counts of the files done and tells the first failure.
class Totals : public batch::BatchObserver {
  public:
    void FileStarting(std::size_t, std::size_t) override {}
    void FileDone(std::size_t, const FileRow& row) override {
        in_total += row.in_count;
        out_total += row.out_count;
    }
    void FileFailed(std::size_t, const Exception& error) override {
        std::fprintf(stderr, "pipeline_run: %s\n", error.what());
    }
    long long in_total = 0, out_total = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const bool to_stdout = argc > 1 && std::strcmp(argv[1], "-c") == 0;
    if (to_stdout) ++first;
    ReuseFreedMemory();
    const Charset charset = Charset::FromEnvironment();
    std::vector<batch::FileJob> jobs;
    for (int k = first; k < argc; ++k) jobs.emplace_back(argv[k]);
    batch::BatchOptions options;
    if (to_stdout) options.sink = batch::Sink::Descriptor(STDOUT_FILENO);
    Totals totals;
    if (!batch::RunBatch(jobs, {charset, "."}, options, totals)) return 1;
    std::fprintf(stderr, "pipeline_run: %d files, size counts %lld -> %lld\n", argc - first,
                 totals.in_total, totals.out_total);
    return 0;
}
