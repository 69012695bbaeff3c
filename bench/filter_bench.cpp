// Throughput of the markup filter against memcpy and the byte-at-a-time reference, in decimal
// bytes per second (the "bytes" counter), on generated pages and on real documentation.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "corpus.h"
#include "engine/filter_markup.h"

namespace {

using tersanova::FilterMarkupInto;
using tersanova::FilterMarkupReference;

const std::string& Corpus(int which) {
    static const std::string generated = tersanova::bench::GeneratedPages(32'000'000);
    static const std::string docs = tersanova::bench::PythonDocs();
    return which == 0 ? generated : docs;
}

template <typename Copy>
void Run(benchmark::State& state, Copy copy) {
    const std::string& in = Corpus(static_cast<int>(state.range(0)));
    if (in.empty()) {
        state.SkipWithError("corpus not installed (python3.11-doc)");
        return;
    }
    std::string out(in.size(), '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(copy(in.data(), in.size(), out.data()));
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = benchmark::Counter(
        static_cast<double>(in.size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate, benchmark::Counter::OneK::kIs1000);
    state.SetLabel(state.range(0) == 0 ? "generated" : "python3.11-doc");
}

void BM_Memcpy(benchmark::State& state) {
    Run(state, [](const char* s, std::size_t n, char* d) {
        std::memcpy(d, s, n);
        return n;
    });
}
void BM_Reference(benchmark::State& state) { Run(state, FilterMarkupReference); }
void BM_FilterMarkup(benchmark::State& state) { Run(state, FilterMarkupInto); }

BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Reference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_FilterMarkup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
