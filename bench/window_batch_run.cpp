// The window program's batch, timed for how well the window keeps answering while it runs:
//   window_batch_run FOLDER FILES MEGABYTES
// writes FILES pages of MEGABYTES each into FOLDER, compresses them with the main window's batch
// (offscreen), and reports how long the batch took and the longest the window went without
// handling an event: a timer asks for one every 5 ms, as a window manager's ping or a repaint
// would. The pages are left in FOLDER. With FILES 0 it only waits MEGABYTES seconds, for the gaps
// the machine makes without a batch.
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: window_batch_run FOLDER FILES MEGABYTES\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string folder = argv[1];
    const int files = std::atoi(argv[2]);
    const long megabytes = std::atol(argv[3]);

    // A page of markup with runs of spaces, line breaks and comments to take out.
    const std::string piece =
        "<div class=\"x\">\n  <p>Some  text   <!-- a note -->here.</p>\n</div>\n";
    std::string page;
    page.reserve(static_cast<std::size_t>(megabytes) << 20);
    while (page.size() + piece.size() <= static_cast<std::size_t>(megabytes) << 20) page += piece;
    std::vector<std::string> paths;
    for (int i = 0; i < files; ++i) {
        paths.push_back(folder + "/page" + std::to_string(i) + ".html");
        std::ofstream(paths.back(), std::ios::binary) << page;
    }

    tersanova::GuardedApplication qt(argc, argv);
    tersanova::TApplication application;
    tersanova::TForm1 form;
    form.show();

    QElapsedTimer since_last;
    qint64 longest = 0;
    long ticks = 0;
    QTimer probe;
    probe.setInterval(5);
    QElapsedTimer whole;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 gap = since_last.restart();
        if (ticks++ == 0) return;
        longest = std::max(longest, gap);
        if (gap > 50 && std::getenv("WINDOW_BATCH_GAPS") != nullptr) {
            std::fprintf(stderr, "gap of %lld ms at %lld ms, file %d, %d rows\n",
                         static_cast<long long>(gap), static_cast<long long>(whole.elapsed()),
                         form.Bar2->value(), form.ListView1->topLevelItemCount());
        }
    });
    probe.start();
    since_last.start();

    whole.start();
    if (paths.empty()) {
        // No batch: the same wait with nothing to do, for the machine's own noise.
        QTimer::singleShot(std::max(1L, megabytes) * 1000, &qt, &QCoreApplication::quit);
        QApplication::exec();
    } else {
        form.CompressFiles(paths);
    }
    const qint64 took = whole.elapsed();
    std::printf(
        "window_batch_run: %d pages of %ld MB in %lld ms; %ld events, the longest gap "
        "between two %lld ms\n",
        files, megabytes, static_cast<long long>(took), ticks, static_cast<long long>(longest));
    return 0;
}
