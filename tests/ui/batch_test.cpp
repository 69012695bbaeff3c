// The Open command end to end, with real files in a temporary folder: the rows it reports, what it
// writes, the progress bar, and where it stops when a file fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>

#include "fixtures.h"
#include "ui/chosen_paths.h"
#include "ui/controls.h"
#include "ui/main_window.h"
#include "ui/open_dialog.h"

namespace tersanova {
namespace {

using testing::ApplicationTest;

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using Row = std::vector<std::string>;

class BatchTest : public ApplicationTest {
  protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        form_.OpenDialog1->SetAnswerSource([this](const TOpenDialog& dialog) {
            seen_file_names_.push_back(dialog.fileName().toStdString());
            seen_filter_indexes_.push_back(dialog.filterIndex());
            std::optional<TOpenDialog::Answer> answer = next_answer_;
            if (after_choice_) after_choice_();
            return answer;
        });
    }

    std::string Folder() const { return folder_.path().toStdString(); }
    std::string Path(const std::string& name) const { return Folder() + "/" + name; }

    // The user picks these names in the temporary folder (nothing: cancels).
    void Choose(std::vector<std::string> names, int filter_index = 1) {
        next_answer_ = TOpenDialog::Answer{Folder(), std::move(names), filter_index};
    }
    void Cancel() { next_answer_.reset(); }
    void Click() { form_.SpeedButton1Click(form_.SpeedButton1); }
    // The same, through the window: the click's error goes to the application's default handling.
    void ClickOpenButton() { form_.SpeedButton1->click(); }

    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        for (int i = 0; i < form_.ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = form_.ListView1->topLevelItem(i);
            Row row;
            for (int column = 0; column < 6; ++column)
                row.push_back(item->text(column).toStdString());
            rows.push_back(row);
        }
        return rows;
    }
    std::pair<int, int> Bar2() const { return {form_.Bar2->maximum(), form_.Bar2->value()}; }

    QTemporaryDir folder_;
    TForm1 form_;
    std::optional<TOpenDialog::Answer> next_answer_;
    std::function<void()> after_choice_;
    std::vector<std::string> seen_file_names_;
    std::vector<int> seen_filter_indexes_;
};

TEST_F(BatchTest, OneFileIsCompressedInPlaceAndReported) {
    WriteBytes(Path("index.htm"), "<p>  a <!-- note -->b</p>\n");
    Choose({"index.htm"});
    Click();
    EXPECT_EQ(ReadBytes(Path("index.htm")), "<p> a b</p>");
    // Loaded as "<p>  a <!-- note -->b</p>\r\n": 27 characters, 28 counted; 11 left, 12 counted.
    EXPECT_EQ(Rows(), (std::vector<Row>{{"index.htm", Path("index.htm"), "0.03 KB", "0.01 KB",
                                         "0.02 KB", "57 %"}}));
    EXPECT_EQ(Bar2(), std::make_pair(1, 1));
    EXPECT_EQ(form_.Memo1->lines(), QStringLiteral("Memo1"));  // the batch holds the text
    EXPECT_TRUE(form_.ListView1->topLevelItem(0)->flags().testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(BatchTest, LineBreaksOfEveryKindGoAndFilesGetExactlyTheResult) {
    WriteBytes(Path("lf.html"), "<a>\n\t<b>\n</a>\n");
    WriteBytes(Path("crlf.css"), "p {\r\n  color: red;\r\n}\r\n");
    WriteBytes(Path("mixed.php"), "x\r\ny\nz\rw");
    Choose({"lf.html", "crlf.css", "mixed.php"});
    Click();
    EXPECT_EQ(ReadBytes(Path("lf.html")), "<a><b></a>");
    EXPECT_EQ(ReadBytes(Path("crlf.css")), "p { color: red;}");
    EXPECT_EQ(ReadBytes(Path("mixed.php")), "xyzw");
    std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "lf.html");
    EXPECT_EQ(rows[1][0], "crlf.css");
    EXPECT_EQ(rows[2][0], "mixed.php");
    // "x\r\ny\r\nz\r\nw" after normalisation: 10 characters, counted 11.
    EXPECT_EQ(rows[2][2], "0.01 KB");
    EXPECT_EQ(rows[2][5], "54 %");
    EXPECT_EQ(Bar2(), std::make_pair(3, 3));
}

TEST_F(BatchTest, EmptyFileGetsItsRowAndStaysEmpty) {
    WriteBytes(Path("empty.txt"), "");
    Choose({"empty.txt"});
    Click();
    EXPECT_EQ(Rows(), (std::vector<Row>{{"empty.txt", Path("empty.txt"), "0.00 KB", "0.00 KB",
                                         "0.00 KB", "0 %"}}));
    EXPECT_EQ(ReadBytes(Path("empty.txt")), "");
}

TEST_F(BatchTest, SecondBatchCompressesAgainAndCancelLeavesBarAndFiles) {
    WriteBytes(Path("a.htm"), "a  <!--x-->  b\n");
    WriteBytes(Path("b.htm"), "c\td\n");
    Choose({"a.htm", "b.htm"});
    Click();
    // The comment splits the run of spaces, so two are left ...
    EXPECT_EQ(ReadBytes(Path("a.htm")), "a  b");
    Click();
    // ... and the second batch filters the compressed text once more.
    EXPECT_EQ(ReadBytes(Path("a.htm")), "a b");
    std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][2], "0.00 KB");
    EXPECT_EQ(rows[0][5], "20 %");
    EXPECT_EQ(rows[1][5], "0 %");

    Cancel();
    Click();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Bar2(), std::make_pair(2, 2));
    EXPECT_EQ(ReadBytes(Path("a.htm")), "a b");
    EXPECT_EQ(ReadBytes(Path("b.htm")), "cd");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(BatchTest, BarCountsFilesWhileTheBatchRuns) {
    for (const char* name : {"1.htm", "2.htm", "3.htm"}) WriteBytes(Path(name), "x");
    std::vector<std::pair<int, int>> at_rows;
    QObject::connect(form_.ListView1->model(), &QAbstractItemModel::rowsInserted,
                     [&] { at_rows.push_back(Bar2()); });
    Choose({"1.htm", "2.htm", "3.htm"});
    Click();
    EXPECT_EQ(at_rows, (std::vector<std::pair<int, int>>{{3, 0}, {3, 1}, {3, 2}}));
    EXPECT_EQ(Bar2(), std::make_pair(3, 3));
}

TEST_F(BatchTest, FileDeletedAfterTheChoiceStopsTheBatchThere) {
    WriteBytes(Path("1.htm"), "a \n");
    WriteBytes(Path("2.htm"), "b \n");
    WriteBytes(Path("3.htm"), "c  \n");
    Choose({"1.htm", "2.htm", "3.htm"});
    after_choice_ = [this] { std::remove(Path("2.htm").c_str()); };
    ClickOpenButton();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text.toStdString(), "Cannot open file " + Path("2.htm") + ".");
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(ReadBytes(Path("1.htm")), "a ");
    EXPECT_EQ(ReadBytes(Path("3.htm")), "c  \n");
    EXPECT_EQ(Bar2(), std::make_pair(3, 1));
}

TEST_F(BatchTest, ReadOnlyFileGetsItsRowKeepsItsContentAndStopsTheBatch) {
    WriteBytes(Path("1.htm"), "a \n");
    WriteBytes(Path("ro.htm"), "r  o\n");
    WriteBytes(Path("3.htm"), "c  \n");
    ::chmod(Path("ro.htm").c_str(), 0444);
    Choose({"1.htm", "ro.htm", "3.htm"});
    ClickOpenButton();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text.toStdString(), "Cannot create file " + Path("ro.htm") + ".");
    std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], "ro.htm");
    EXPECT_EQ(rows[1][3], "0.00 KB");
    EXPECT_EQ(ReadBytes(Path("ro.htm")), "r  o\n");
    EXPECT_EQ(ReadBytes(Path("3.htm")), "c  \n");
    EXPECT_EQ(Bar2(), std::make_pair(3, 1));
}

TEST_F(BatchTest, FileHoldingNulBytesIsRefusedAndUntouched) {
    const std::string with_nul("a \0 b\n", 6);
    WriteBytes(Path("nul.htm"), with_nul);
    Choose({"nul.htm"});
    ClickOpenButton();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(boxes_[0].text.contains(QString::fromStdString(Path("nul.htm"))));
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(ReadBytes(Path("nul.htm")), with_nul);
    EXPECT_EQ(Bar2(), std::make_pair(1, 0));
}

// Holds each store of a batch until the window's thread lets it go.
class StoreGate {
  public:
    // On the batch's thread: waits until released, at most a while (a window that stopped
    // answering never releases it).
    void Wait() {
        std::unique_lock lock(mutex_);
        ++held_;
        changed_.notify_all();
        timed_out_ |= !changed_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
    }
    int Held() {
        std::lock_guard lock(mutex_);
        return held_;
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool TimedOut() {
        std::lock_guard lock(mutex_);
        return timed_out_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    bool open_ = false;
    bool timed_out_ = false;
};

// While the first file's store is held, the window goes on with its events: timers fire, it
// repaints, shows the busy cursor, and takes neither a second Open nor a drop. The file is stored
// once the store is let go, and the batch ends as usual.
TEST_F(BatchTest, WindowAnswersWhileAStoreIsHeld) {
    WriteBytes(Path("1.htm"), "a  b\n");
    WriteBytes(Path("2.htm"), "c  d\n");
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    int paints = 0;
    struct PaintCounter : QObject {
        int& count;
        explicit PaintCounter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++count;
            return false;
        }
    } counter(paints);
    form_.ListView1->viewport()->installEventFilter(&counter);

    StoreGate gate;
    form_.SetBeforeStore([&gate] { gate.Wait(); });
    struct WhileHeld {
        bool busy = false, compressing = false, second_open_taken = true, drop_taken = true;
        std::string file;
        std::size_t rows = 0;
        std::pair<int, int> bar;
        int paints_before = 0, paints_after = 0;
    } seen;
    int ticks = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (gate.Held() != 1) return;
        if (ticks++ == 0) {
            // What the batch told before its store was held (queued to this thread) comes first.
            QCoreApplication::sendPostedEvents();
            seen.busy = QApplication::overrideCursor() != nullptr &&
                        QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            seen.compressing = form_.Compressing();
            seen.file = ReadBytes(Path("1.htm"));
            seen.rows = Rows().size();
            seen.bar = Bar2();
            const std::size_t asked = seen_file_names_.size();
            Click();
            seen.second_open_taken = seen_file_names_.size() != asked || Rows().empty();
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Path("2.htm")))});
            QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QCoreApplication::sendEvent(&form_, &enter);
            seen.drop_taken = enter.isAccepted();
            seen.paints_before = paints;
            form_.ListView1->viewport()->update();
        } else if (paints > seen.paints_before) {
            seen.paints_after = paints;
            gate.Open();
        }
    });
    probe.start();
    Choose({"1.htm", "2.htm"});
    Click();
    probe.stop();

    EXPECT_FALSE(gate.TimedOut());
    EXPECT_TRUE(seen.busy);
    EXPECT_TRUE(seen.compressing);
    EXPECT_EQ(seen.file, "a  b\n");  // its store is the one held
    EXPECT_EQ(seen.rows, 1u);        // its row comes before its store
    EXPECT_EQ(seen.bar, std::make_pair(2, 0));
    EXPECT_FALSE(seen.second_open_taken);
    EXPECT_FALSE(seen.drop_taken);
    EXPECT_GT(seen.paints_after, seen.paints_before);

    EXPECT_EQ(gate.Held(), 2);
    EXPECT_EQ(ReadBytes(Path("1.htm")), "a b");
    EXPECT_EQ(ReadBytes(Path("2.htm")), "c d");
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Bar2(), std::make_pair(2, 2));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(form_.Compressing());
    EXPECT_TRUE(boxes_.empty());
}

// Closing the window while a batch runs waits for the batch to end.
TEST_F(BatchTest, ClosingDuringABatchClosesOnceItHasEnded) {
    WriteBytes(Path("1.htm"), "a  b\n");
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    bool refused = false;
    form_.SetBeforeStore([&] {
        // On the batch's thread: the close is asked for on the window's.
        QMetaObject::invokeMethod(
            &form_, [&] { refused = !form_.close(); }, Qt::BlockingQueuedConnection);
    });
    Choose({"1.htm"});
    Click();
    EXPECT_TRUE(refused);
    EXPECT_EQ(ReadBytes(Path("1.htm")), "a b");
    EXPECT_TRUE(form_.isVisible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(form_.isVisible());
}

// Ctrl+O is the keyboard's way to the Open command.
TEST_F(BatchTest, CtrlOOpensTheDialog) {
    form_.show();
    QApplication::setActiveWindow(&form_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    Cancel();
    QTest::keyClick(&form_, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(seen_file_names_.size(), 1u);
}

TEST_F(BatchTest, DialogRemembersTheLastConfirmedChoiceOnly) {
    WriteBytes(Path("a.php"), "");
    WriteBytes(Path("b.php"), "");
    Choose({"b.php", "a.php"}, 2);
    Click();
    Cancel();
    Click();
    Click();
    ASSERT_EQ(seen_file_names_.size(), 3u);
    EXPECT_EQ(seen_file_names_[0], "");
    EXPECT_EQ(seen_file_names_[1], Path("b.php"));
    EXPECT_EQ(seen_file_names_[2], Path("b.php"));
    EXPECT_EQ(seen_filter_indexes_, (std::vector<int>{1, 2, 2}));
}

TEST_F(BatchTest, AnswerTooLongForTheDialogCountsAsACancel) {
    WriteBytes(Path("a.htm"), "a  b");
    // The folder, each name and the closing NUL do not fit in the answer together.
    std::vector<std::string> names(kOpenAnswerLimit / 6, "a.htm");
    Choose(names, 3);
    Click();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Bar2(), std::make_pair(100, 0));
    EXPECT_EQ(ReadBytes(Path("a.htm")), "a  b");
    EXPECT_TRUE(form_.OpenDialog1->fileName().isEmpty());
    EXPECT_EQ(form_.OpenDialog1->filterIndex(), 1);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(BatchTest, TypedNameOfAMissingFileIsAcceptedAndStopsTheBatch) {
    Choose({"missing.htm"});
    ClickOpenButton();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text.toStdString(), "Cannot open file " + Path("missing.htm") + ".");
    EXPECT_EQ(form_.OpenDialog1->fileName().toStdString(), Path("missing.htm"));
}

// When Qt's file dialog shows modally, act on it as the user would.
void WhenFileDialogShows(std::function<void(QFileDialog*)> act) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [poll, act] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            act(dialog);
        } else {
            QTimer::singleShot(10, *poll);
        }
    };
    QTimer::singleShot(0, *poll);
}

// Fills in the dialog's file-name box as a user's typing does (an edit, which also drops the
// selection in the file list).
void TypeFileNames(QFileDialog* dialog, const QString& names) {
    auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QApplication::setActiveWindow(dialog);
    box->setFocus();
    box->setText(names);
    emit box->textEdited(names);
}

TEST_F(BatchTest, RealDialogIsDrivenByTheUserAndRemembersTheChoice) {
    form_.OpenDialog1->SetAnswerSource({});
    WriteBytes(Path("a.htm"), "a  \n");
    WriteBytes(Path("b.htm"), "<!-- -->b\n");
    const QString folder = folder_.path();
    const QStringList filters = form_.OpenDialog1->NameFilters();

    QStringList seen_filters;
    QString seen_filter;
    bool widget_based = false, many_files = false, modal = false, grip = true, fixed_size = false;
    QPoint place, expected_place;
    WhenFileDialogShows([&](QFileDialog* dialog) {
        widget_based = dialog->testOption(QFileDialog::DontUseNativeDialog);
        many_files = dialog->fileMode() == QFileDialog::ExistingFiles;
        seen_filters = dialog->nameFilters();
        seen_filter = dialog->selectedNameFilter();
        modal = dialog->windowModality() == Qt::ApplicationModal;
        grip = dialog->isSizeGripEnabled();
        fixed_size =
            dialog->minimumSize() == dialog->size() && dialog->maximumSize() == dialog->size();
        place = dialog->pos();
        expected_place = TOpenDialog::DialogPlace(dialog->screen()->availableGeometry(),
                                                  dialog->frameGeometry().size());
        dialog->setDirectory(folder);
        dialog->selectNameFilter(filters[8]);
        TypeFileNames(dialog, QStringLiteral("\"b.htm\" \"a.htm\""));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ClickOpenButton();
    EXPECT_TRUE(widget_based);
    EXPECT_TRUE(many_files);
    EXPECT_EQ(seen_filters, filters);
    EXPECT_EQ(seen_filter, filters[0]);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(grip);
    EXPECT_TRUE(fixed_size);  // the window manager offers no resizing either
    EXPECT_EQ(place, expected_place);
    EXPECT_EQ(ReadBytes(Path("a.htm")), "a ");
    EXPECT_EQ(ReadBytes(Path("b.htm")), "b");
    std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], Path("b.htm"));
    EXPECT_EQ(rows[1][1], Path("a.htm"));

    // Next time: the same folder and filter entry, the first chosen file offered; a typed name of a
    // file that does not exist is accepted.
    QString directory, filter, offered;
    WhenFileDialogShows([&](QFileDialog* dialog) {
        directory = dialog->directory().absolutePath();
        filter = dialog->selectedNameFilter();
        offered = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        TypeFileNames(dialog, QStringLiteral("missing.htm"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ClickOpenButton();
    EXPECT_EQ(directory, QDir(folder).absolutePath());
    EXPECT_EQ(filter, filters[8]);
    EXPECT_TRUE(offered.contains(QStringLiteral("b.htm"))) << offered.toStdString();
    EXPECT_EQ(form_.OpenDialog1->fileName().toStdString(), Path("missing.htm"));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text.toStdString(), "Cannot open file " + Path("missing.htm") + ".");
    EXPECT_EQ(Bar2(), std::make_pair(1, 0));

    // A cancel: the list is emptied, nothing else changes.
    WhenFileDialogShows([](QFileDialog* dialog) { dialog->reject(); });
    ClickOpenButton();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Bar2(), std::make_pair(1, 0));
    EXPECT_EQ(form_.OpenDialog1->fileName().toStdString(), Path("missing.htm"));
    EXPECT_EQ(form_.OpenDialog1->filterIndex(), 9);
}

// What the box holds is the answer, even where a typed name matches a file the list shows (which
// selects it there) and where the filter hides a typed name or no such file exists.
TEST_F(BatchTest, RealDialogAnswersTheNamesAsTyped) {
    form_.OpenDialog1->SetAnswerSource({});
    WriteBytes(Path("a.html"), "<p>  a</p>\n");
    WriteBytes(Path("b.css"), "b  {\n}\n");
    WriteBytes(Path("c.txt"), "c \t d\n");
    const QString folder = folder_.path();
    auto type = [folder](QString names) {
        WhenFileDialogShows([folder, names](QFileDialog* dialog) {
            dialog->setDirectory(folder);
            TypeFileNames(dialog, names);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };

    type(QStringLiteral("\"a.html\" \"c.txt\" \"b.css\""));
    ClickOpenButton();
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(ReadBytes(Path("c.txt")), "c  d");
    EXPECT_EQ(ReadBytes(Path("a.html")), "<p> a</p>");
    EXPECT_EQ(ReadBytes(Path("b.css")), "b {}");
    std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][1], Path("a.html"));
    EXPECT_EQ(rows[1][1], Path("c.txt"));
    EXPECT_EQ(rows[2][1], Path("b.css"));
    EXPECT_EQ(form_.OpenDialog1->fileName().toStdString(), Path("a.html"));

    WriteBytes(Path("a.html"), "a  \n");
    WriteBytes(Path("c.txt"), "c  \n");
    type(QStringLiteral("\"a.html\" \"missing.htm\" \"c.txt\""));
    ClickOpenButton();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text.toStdString(), "Cannot open file " + Path("missing.htm") + ".");
    EXPECT_EQ(ReadBytes(Path("a.html")), "a ");
    EXPECT_EQ(ReadBytes(Path("c.txt")), "c  \n");
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Bar2(), std::make_pair(3, 1));
}

// The first showing opens in the home folder; patterns typed into the file-name box show only the
// files that match, and the dialog stays; the user's Qt settings file is neither read nor written.
TEST_F(BatchTest, RealDialogStartsAtHomeFiltersByATypedPatternAndKeepsNoSettings) {
    form_.OpenDialog1->SetAnswerSource({});
    QFile settings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                   QStringLiteral("/QtProject.conf"));
    const auto contents = [&settings]() -> std::optional<QByteArray> {
        if (!settings.open(QIODevice::ReadOnly)) return std::nullopt;
        QByteArray bytes = settings.readAll();
        settings.close();
        return bytes;
    };
    const std::optional<QByteArray> before = contents();
    WriteBytes(Path("a.html"), "a  \n");
    WriteBytes(Path("b.css"), "b  \n");
    QString first_folder;
    QStringList shown;
    bool still_open = false;
    WhenFileDialogShows([&](QFileDialog* dialog) {
        first_folder = dialog->directory().absolutePath();
        dialog->setDirectory(folder_.path());
        TypeFileNames(dialog, QStringLiteral("*.css"));
        QMetaObject::invokeMethod(dialog, "accept");
        still_open = dialog->isVisible();
        shown = dialog->findChild<QFileSystemModel*>()->nameFilters();
        dialog->reject();
    });
    ClickOpenButton();
    EXPECT_EQ(first_folder, QDir::homePath());
    EXPECT_TRUE(still_open);
    EXPECT_EQ(shown, QStringList{QStringLiteral("*.css")});
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(ReadBytes(Path("b.css")), "b  \n");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(contents(), before);
}

// Files dropped on the window from a file manager.
class DropTest : public BatchTest {
  protected:
    // Drags the addresses over the window and drops them there, as a file manager does, offering
    // a move; then lets the window run what the drop started.
    bool Drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(QPoint(300, 200), offered, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setDropAction(Qt::MoveAction);
        QCoreApplication::sendEvent(&form_, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(300, 200), offered, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(Qt::MoveAction);
        QCoreApplication::sendEvent(&form_, &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);  // the file manager keeps its files
        QCoreApplication::processEvents();
        return true;
    }
    QUrl File(const std::string& name) const {
        return QUrl::fromLocalFile(QString::fromStdString(Path(name)));
    }
};

TEST_F(DropTest, DroppedFilesAreCompressedInTheDropsOrderAsTheOpenCommandDoes) {
    WriteBytes(Path("old.htm"), "x");
    Choose({"old.htm"});
    Click();
    ASSERT_EQ(Rows().size(), 1u);

    WriteBytes(Path("c.txt"), "c \t d\n");
    WriteBytes(Path("a.html"), "<p>  a</p>\n");
    WriteBytes(Path("b.css"), "b  {\n}\n");
    std::vector<std::pair<int, int>> at_rows;
    QObject::connect(form_.ListView1->model(), &QAbstractItemModel::rowsInserted,
                     [&] { at_rows.push_back(Bar2()); });
    ASSERT_TRUE(Drop({File("c.txt"), File("a.html"), File("b.css")}));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(ReadBytes(Path("c.txt")), "c  d");
    EXPECT_EQ(ReadBytes(Path("a.html")), "<p> a</p>");
    EXPECT_EQ(ReadBytes(Path("b.css")), "b {}");
    // The rows of the earlier batch went; the dropped files' rows are the Open command's.
    std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (Row{"c.txt", Path("c.txt"), "0.01 KB", "0.00 KB", "0.00 KB", "37 %"}));
    EXPECT_EQ(rows[1][1], Path("a.html"));
    EXPECT_EQ(rows[2][1], Path("b.css"));
    EXPECT_EQ(at_rows, (std::vector<std::pair<int, int>>{{3, 0}, {3, 1}, {3, 2}}));
    EXPECT_EQ(Bar2(), std::make_pair(3, 3));
    // The Open dialog remembers only what was chosen in it.
    EXPECT_EQ(form_.OpenDialog1->fileName().toStdString(), Path("old.htm"));
}

TEST_F(DropTest, MissingDroppedFileStopsTheBatchThere) {
    WriteBytes(Path("1.htm"), "a \n");
    WriteBytes(Path("3.htm"), "c  \n");
    ASSERT_TRUE(Drop({File("1.htm"), File("gone.htm"), File("3.htm")}));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text.toStdString(), "Cannot open file " + Path("gone.htm") + ".");
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(ReadBytes(Path("1.htm")), "a ");
    EXPECT_EQ(ReadBytes(Path("3.htm")), "c  \n");
    EXPECT_EQ(Bar2(), std::make_pair(3, 1));
}

TEST_F(DropTest, FolderOrRemoteAddressRefusesTheWholeDrop) {
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("site")));
    WriteBytes(Path("a.htm"), "a  b\n");
    WriteBytes(Path("old.htm"), "x");
    Choose({"old.htm"});
    Click();

    struct Refusal {
        QUrl refused;
        std::string message;
    };
    const Refusal refusals[] = {
        {File("site"),
         "Cannot compress folder " + Path("site") + ": drop the files in it instead."},
        {QUrl(QStringLiteral("https://example.org/a.htm")),
         "Cannot compress https://example.org/a.htm: only files on this computer can be dropped."},
        {QUrl(QStringLiteral("file://example.org/a.htm")),
         "Cannot compress file://example.org/a.htm: only files on this computer can be dropped."},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.message);
        boxes_.clear();
        ASSERT_TRUE(Drop({File("a.htm"), refusal.refused}));
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text.toStdString(), refusal.message);
        EXPECT_EQ(ReadBytes(Path("a.htm")), "a  b\n");
        ASSERT_EQ(Rows().size(), 1u);
        EXPECT_EQ(Rows()[0][0], "old.htm");
        EXPECT_EQ(Bar2(), std::make_pair(1, 1));
    }
}

// A file manager may name this computer as localhost in a file's address.
TEST_F(DropTest, AddressOnLocalhostIsALocalFile) {
    WriteBytes(Path("a.htm"), "a  b\n");
    QUrl url = File("a.htm");
    url.setHost(QStringLiteral("localhost"));
    ASSERT_EQ(url.toString().left(17), QStringLiteral("file://localhost/"));
    ASSERT_TRUE(Drop({url}));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(ReadBytes(Path("a.htm")), "a b");
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0][1], Path("a.htm"));
}

TEST_F(DropTest, DragWithoutFilesIsNotTaken) {
    QMimeData data;
    data.setText(QStringLiteral("a.htm"));
    QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form_, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

}  // namespace
}  // namespace tersanova
