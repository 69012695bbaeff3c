// The per-file pipeline of a batch, without windows and without a report, for timing against
// cp and cat:  pipeline_run FILE...      compresses the files in place;
//              pipeline_run -c FILE...   writes the compressed texts to standard output.
// Each file is loaded (line breaks normalised), counted, filtered, counted again and stored.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/filter_markup.h"
#include "engine/size_count.h"
#include "files/text_file.h"
#include "files/text_holder.h"
#include "system/charset.h"
#include "system/exceptions.h"
#include "system/memory_reuse.h"

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tersanova;
    int first = 1;
    const bool to_stdout = argc > 1 && std::strcmp(argv[1], "-c") == 0;
    if (to_stdout) ++first;
    ReuseFreedMemory();
    const Charset charset = Charset::FromEnvironment();
    TextHolder holder;
    long long in_total = 0, out_total = 0;
    for (int k = first; k < argc; ++k) {
        try {
            holder.Clear();
            LoadTextFile(argv[k], holder, charset);
            Text text = holder.Take();
            in_total += SizeCount(text, charset);
            FilterMarkupInPlace(text);
            out_total += SizeCount(text, charset);
            holder.Put(std::move(text));
            if (to_stdout) {
                if (!WriteAll(STDOUT_FILENO, holder.Read())) return 1;
            } else {
                SaveTextFile(argv[k], holder);
            }
        } catch (const Exception& error) {
            std::fprintf(stderr, "pipeline_run: %s\n", error.Message().c_str());
            return 1;
        }
    }
    std::fprintf(stderr, "pipeline_run: %d files, size counts %lld -> %lld\n", argc - first,
                 in_total, out_total);
    return 0;
}
