// Starts the real window program on an X display (run under xvfb-run), finds its main window and
// checks what the screen shows there with a few pixel probes: the tool band's tiled background,
// the logo, the empty list. With "batch", it also drives the Open command from outside the
// process, as a user would: it clicks the Open button, types three file names into the dialog (two
// of them hidden by its filter) and presses Enter, then checks the files and the list. With
// "scaled", the program runs at twice the scale and its window must lie whole on the screen.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "resources/pictures/pictures.h"
#include "ui/jpeg_image.h"

namespace {

int failures = 0;

void Check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

QString Run(const QStringList& arguments, int timeout_ms = 10000) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(timeout_ms);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The first visible window whose title matches, waiting up to ten seconds.
QString FindWindow(const QString& title_pattern) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString found = Run({"search", "--onlyvisible", "--name", title_pattern});
        if (!found.isEmpty()) return found.split(QLatin1Char('\n')).first();
        QThread::msleep(100);
    }
    return {};
}

QPoint WindowOrigin(const QString& window) {
    int x = 0, y = 0;
    for (const QString& line :
         Run({"getwindowgeometry", "--shell", window}).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("X="))) x = line.mid(2).toInt();
        if (line.startsWith(QLatin1String("Y="))) y = line.mid(2).toInt();
    }
    return {x, y};
}

QSize WindowSize(const QString& window) {
    int width = 0, height = 0;
    for (const QString& line :
         Run({"getwindowgeometry", "--shell", window}).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("WIDTH="))) width = line.mid(6).toInt();
        if (line.startsWith(QLatin1String("HEIGHT="))) height = line.mid(7).toInt();
    }
    return {width, height};
}

QImage Screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

bool Near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

void ProbeLook(const QImage& shot, QPoint origin) {
    QImage band(QString::fromLatin1(tersanova::pictures::kBand));
    QFile logo_file(QString::fromLatin1(tersanova::pictures::kLogo));
    logo_file.open(QIODevice::ReadOnly);
    QImage logo = tersanova::DecodeJpeg(logo_file.readAll());

    // The band: free places of the tool band show its picture, tiled from the band's corner.
    bool band_ok = !band.isNull();
    for (QPoint p : {QPoint(640, 10), QPoint(660, 40), QPoint(450, 55), QPoint(30, 62)}) {
        band_ok = band_ok &&
                  Near(shot.pixelColor(origin + p), band.pixelColor(p.x() % 65, p.y() % 65), 2);
    }
    Check(band_ok, "tool band shows its tiled background");

    // The logo at (72, 0), 146 x 60, drawn one to one.
    int logo_hits = 0, logo_probes = 0;
    for (int y = 5; y < 60; y += 11) {
        for (int x = 5; x < 146; x += 17) {
            ++logo_probes;
            if (Near(shot.pixelColor(origin + QPoint(72 + x, y)), logo.pixelColor(x, y), 4))
                ++logo_hits;
        }
    }
    Check(!logo.isNull() && logo_hits == logo_probes, "logo shows at its place");

    // The list: white below its header, over the whole width.
    bool list_ok = true;
    for (QPoint p : {QPoint(20, 150), QPoint(344, 300), QPoint(600, 420)}) {
        list_ok = list_ok && Near(shot.pixelColor(origin + p), Qt::white, 8);
    }
    Check(list_ok, "empty list fills the window below the band");
}

std::string ReadAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

void WriteAll(const QString& path, const std::string& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Dark pixels (text) in a strip of the list's first column.
bool RowShowsText(const QImage& shot, QPoint origin, int top) {
    for (int y = top; y < top + 14; ++y) {
        for (int x = 4; x < 140; ++x) {
            if (shot.pixelColor(origin + QPoint(x, y)).lightness() < 100) return true;
        }
    }
    return false;
}

// The window manager's size hints of a window are fixed: its minimum and maximum sizes agree.
bool FixedSizeHints(const QString& window) {
    QProcess process;
    process.start(QStringLiteral("xprop"), {"-id", window, "WM_NORMAL_HINTS"});
    process.waitForFinished(5000);
    QString minimum, maximum;
    for (const QString& line :
         QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("program specified minimum size:")))
            minimum = trimmed.section(QLatin1Char(':'), 1).trimmed();
        if (trimmed.startsWith(QLatin1String("program specified maximum size:")))
            maximum = trimmed.section(QLatin1Char(':'), 1).trimmed();
    }
    return !minimum.isEmpty() && minimum == maximum;
}

// The Open command driven from outside the process: a click on the Open button, three paths typed
// into the dialog's file-name box in an order of their own, two of them hidden by the dialog's
// filter, Enter.
void ProbeBatch(const QString& window, QPoint origin, const QTemporaryDir& folder,
                const QImage& before, const QString& screenshot) {
    const QString a = folder.filePath(QStringLiteral("a.html"));
    const QString b = folder.filePath(QStringLiteral("b.css"));
    const QString c = folder.filePath(QStringLiteral("c.txt"));
    Run({"mousemove", QString::number(origin.x() + 36), QString::number(origin.y() + 28), "click",
         "1"});

    QString dialog;
    for (int attempt = 0; attempt < 100 && dialog.isEmpty(); ++attempt) {
        for (const QString& found :
             Run({"search", "--onlyvisible", "--name", "."}).split(QLatin1Char('\n'))) {
            if (!found.isEmpty() && found != window) dialog = found;
        }
        if (dialog.isEmpty()) QThread::msleep(100);
    }
    Check(!dialog.isEmpty(), "Open button shows the file dialog");
    if (dialog.isEmpty()) return;
    QThread::msleep(300);
    Check(FixedSizeHints(dialog), "the file dialog tells the window manager its size is fixed");
    Run({"windowfocus", "--sync", dialog});
    // Full paths: the dialog first opens in the home folder.
    Run({"type", "--delay", "20", QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(a, c, b)});
    QThread::msleep(200);
    Run({"key", "Return"});

    bool done = false;
    for (int attempt = 0; attempt < 100 && !done; ++attempt) {
        done = ReadAll(a) == "<p> a</p>" && ReadAll(b) == "b {}" && ReadAll(c) == "c d";
        if (!done) QThread::msleep(100);
    }
    Check(done, "the three typed files are compressed in place");
    QThread::msleep(500);
    QImage shot = Screen();
    shot.save(QString(screenshot).replace(QStringLiteral(".png"), QStringLiteral("-after.png")));
    // Header at 65..~85; rows follow.
    int rows_with_text = 0;
    for (int top = 84; top < 84 + 5 * 16; top += 4) {
        if (RowShowsText(shot, origin, top)) ++rows_with_text;
    }
    Check(rows_with_text >= 3, "the list shows the files' rows");
    Check(
        shot.pixelColor(origin + QPoint(600, 448)) != before.pixelColor(origin + QPoint(600, 448)),
        "the progress bar has moved");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_probe PROGRAM SCREENSHOT [batch|scaled]\n");
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QString screenshot = QString::fromLocal8Bit(argv[2]);

    const QByteArray mode = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    const bool batch = mode == "batch";
    const bool scaled = mode == "scaled";
    QTemporaryDir folder;
    if (batch) {
        WriteAll(folder.filePath(QStringLiteral("a.html")), "<p>  a</p>\n<!-- x -->\n");
        WriteAll(folder.filePath(QStringLiteral("b.css")), "b  {\n}\n");
        WriteAll(folder.filePath(QStringLiteral("c.txt")), "c  d\n");
    }

    QProcess tersanova;
    tersanova.setProcessChannelMode(QProcess::ForwardedChannels);
    tersanova.setWorkingDirectory(folder.path());
    if (scaled) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        tersanova.setProcessEnvironment(environment);
    }
    tersanova.start(program, {});
    Check(tersanova.waitForStarted(5000), "program starts");

    QString window = FindWindow(QStringLiteral("^Tersanova$"));
    Check(!window.isEmpty(), "main window shows, titled Tersanova");
    if (window.isEmpty()) return 1;
    QPoint origin = WindowOrigin(window);
    QThread::msleep(700);
    QImage shot = Screen();
    shot.save(screenshot);
    if (scaled) {
        const QRect placed(origin, WindowSize(window));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        std::printf("window at %d,%d %dx%d on %dx%d\n", placed.x(), placed.y(), placed.width(),
                    placed.height(), screen.width(), screen.height());
        Check(!placed.isEmpty() && screen.contains(placed),
              "the scaled window lies whole on the screen");
    } else {
        ProbeLook(shot, origin);
    }
    if (batch) ProbeBatch(window, origin, folder, shot, screenshot);

    tersanova.terminate();
    tersanova.waitForFinished(5000);
    std::printf("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
