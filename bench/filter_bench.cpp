// Throughput of the per-file kernels (the default and the safe profile's filters among them), each
// kernel the processor runs beside the plain byte-at-a-time loop ("plain", the reference) and
// memcpy, in decimal bytes per second (the "bytes" counter), on generated pages and on real
// documentation. Every benchmark is repeated; the _max and _min rows of the bytes counter give the
// best and the worst run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corpus.h"
#include "engine/filter_stream.h"
#include "engine/kernels.h"
#include "engine/safe_filter.h"
#include "engine/script/js_filter.h"

namespace {

struct Corpus {
    const char* name;
    std::string text;
};

const std::vector<Corpus>& Corpora() {
    static const std::vector<Corpus> corpora = [] {
        std::vector<Corpus> list;
        list.push_back({"generated", tersanova::bench::GeneratedPages(32'000'000)});
        std::string docs = tersanova::bench::PythonDocs();
        if (!docs.empty()) list.push_back({"python3.11-doc", std::move(docs)});
        return list;
    }();
    return corpora;
}

// The generated pages with LF line breaks, as files written on Unix hold them.
const std::string& GeneratedWithLf() {
    static const std::string text = [] {
        std::string t = Corpora().front().text;
        t.erase(std::remove(t.begin(), t.end(), '\r'), t.end());
        return t;
    }();
    return text;
}

// About 16 MB of markup around Polish and Chinese text.
const std::string& PolishAndChinese() {
    static const std::string text = [] {
        const std::string line =
            "<p>Zażółć gęślą jaźń, pchnąć w tę łódź jeża lub ośm skrzyń fig.</p>\r\n"
            "<p>压缩网页文件，删除注释和多余的空格。😀</p>\r\n";
        std::string t;
        while (t.size() < 16'000'000) t += line;
        return t;
    }();
    return text;
}

void CountBytes(benchmark::State& state, std::size_t bytes) {
    state.counters["bytes"] =
        benchmark::Counter(static_cast<double>(bytes) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate, benchmark::Counter::OneK::kIs1000);
}

// Runs `work(src, n, dst)` over the text into a buffer of `room(text)` bytes.
template <typename Work, typename Room>
void Measure(benchmark::State& state, const std::string& in, Work work, Room room) {
    std::string out(room(in), '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(work(in.data(), in.size(), out.data()));
        benchmark::ClobberMemory();
    }
    CountBytes(state, in.size());
}

std::size_t SameSize(const std::string& in) { return in.size(); }

void Register(const std::string& name, const std::function<void(benchmark::State&)>& run) {
    benchmark::RegisterBenchmark(name.c_str(), [run](benchmark::State& state) { run(state); })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics(
            "max",
            [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->ComputeStatistics("min", [](const std::vector<double>& v) {
            return *std::min_element(v.begin(), v.end());
        });
}

void RegisterAll() {
    const auto memcpy_work = [](const char* s, std::size_t n, char* d) {
        std::memcpy(d, s, n);
        return n;
    };
    for (const Corpus& corpus : Corpora()) {
        const std::string& text = corpus.text;
        const std::string suffix = std::string("/") + corpus.name;
        Register("filter/memcpy" + suffix, [&text, memcpy_work](benchmark::State& s) {
            Measure(s, text, memcpy_work, SameSize);
        });
        for (const tersanova::Kernel* kernel : tersanova::SupportedKernels()) {
            Register(std::string("filter/") + kernel->name + suffix,
                     [&text, kernel](benchmark::State& s) {
                         Measure(
                             s, text,
                             [kernel](const char* src, std::size_t n, char* dst) {
                                 tersanova::MarkupFilterState state;
                                 return kernel->filter_markup(src, n, dst, state, true).written;
                             },
                             SameSize);
                     });
        }
        // The same in pieces of 256 KiB, as the stream to standard output feeds them.
        Register("filter-stream/" + std::string(tersanova::ActiveKernel().name) + suffix,
                 [&text](benchmark::State& s) {
                     std::size_t total = 0;
                     for (auto _ : s) {
                         tersanova::FilterStream stream(tersanova::FilterKind::DefaultMarkup);
                         stream.Run(text,
                                    [&total](std::string_view piece) { total += piece.size(); });
                     }
                     benchmark::DoNotOptimize(total);
                     CountBytes(s, text.size());
                 });
    }
    // The safe profile's markup filter, each kernel of its family, on the same texts.
    for (const Corpus& corpus : Corpora()) {
        const std::string& text = corpus.text;
        const std::string suffix = std::string("/") + corpus.name;
        Register("safe/memcpy" + suffix, [&text, memcpy_work](benchmark::State& s) {
            Measure(s, text, memcpy_work, SameSize);
        });
        for (const tersanova::Kernel* kernel : tersanova::SupportedKernels()) {
            Register(std::string("safe/") + kernel->name + suffix,
                     [&text, kernel](benchmark::State& s) {
                         Measure(
                             s, text,
                             [kernel](const char* src, std::size_t n, char* dst) {
                                 tersanova::SafeState state;
                                 return kernel->safe->markup(src, n, dst, state, true).written;
                             },
                             SameSize);
                     });
        }
    }
    // The script filter of each kernel on generated scripts and on the libraries' scripts as
    // installed.
    static const std::vector<Corpus> scripts = [] {
        std::vector<Corpus> list;
        list.push_back({"generated", tersanova::bench::GeneratedScripts(16'000'000)});
        std::string libraries = tersanova::bench::LibraryScripts();
        if (!libraries.empty()) list.push_back({"libraries", std::move(libraries)});
        return list;
    }();
    for (const Corpus& corpus : scripts) {
        const std::string& text = corpus.text;
        const std::string suffix = std::string("/") + corpus.name;
        Register("script/memcpy" + suffix, [&text, memcpy_work](benchmark::State& s) {
            Measure(s, text, memcpy_work, SameSize);
        });
        for (const tersanova::Kernel* kernel : tersanova::SupportedKernels()) {
            const tersanova::ScriptFilterFunction script = kernel->safe->script;
            Register(std::string("script/") + kernel->name + suffix,
                     [&text, script](benchmark::State& s) {
                         Measure(
                             s, text,
                             [script](const char* src, std::size_t n, char* dst) {
                                 return script(src, n, dst, {}).written;
                             },
                             SameSize);
                     });
        }
    }
    // Line-break normalisation: the generated pages with LF breaks (one lone break a line) and
    // the documentation as installed.
    std::vector<std::pair<std::string, const std::string*>> breaks = {
        {"generated-lf", &GeneratedWithLf()}};
    if (Corpora().size() > 1) breaks.emplace_back(Corpora()[1].name, &Corpora()[1].text);
    for (const auto& [label, text] : breaks) {
        Register("normalise/memcpy/" + label, [text = text, memcpy_work](benchmark::State& s) {
            Measure(s, *text, memcpy_work, SameSize);
        });
        for (const tersanova::Kernel* kernel : tersanova::SupportedKernels()) {
            Register(
                std::string("normalise/") + kernel->name + "/" + label,
                [text = text, kernel](benchmark::State& s) {
                    Measure(
                        s, *text,
                        [kernel](const char* src, std::size_t n, char* dst) {
                            return kernel->normalise_line_breaks(src, n, dst, true).written;
                        },
                        [kernel](const std::string& in) {
                            return kernel->normalised_length(in.data(), in.size(), true).written;
                        });
                });
        }
    }
    // The UTF-16 count of UTF-8 text (the size count of a page in a UTF-8 locale), also on a page
    // in Polish and Chinese, where most characters take two or three bytes.
    std::vector<std::pair<std::string, const std::string*>> counted;
    for (const Corpus& corpus : Corpora()) counted.emplace_back(corpus.name, &corpus.text);
    counted.emplace_back("polish-chinese", &PolishAndChinese());
    for (const auto& [label, counted_text] : counted) {
        const std::string& text = *counted_text;
        const std::string name = label;
        for (const tersanova::Kernel* kernel : tersanova::SupportedKernels()) {
            Register(std::string("utf16-count/") + kernel->name + "/" + name,
                     [&text, kernel](benchmark::State& s) {
                         for (auto _ : s) {
                             benchmark::DoNotOptimize(
                                 kernel->utf16_units_of_utf8(text.data(), text.size(), true).units);
                         }
                         CountBytes(s, text.size());
                     });
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
