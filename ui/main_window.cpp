#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QKeySequence>
#include <QMimeData>
#include <QProgressBar>
#include <QShortcut>
#include <QTreeWidget>
#include <climits>
#include <cstdint>
#include <optional>
#include <utility>

#include "batch/batch_run.h"
#include "system/decimal_separator.h"
#include "tersanova/version_record.h"
#include "ui/background_batch.h"
#include "ui/caption_fit.h"
#include "ui/controls.h"
#include "ui/dropped_files.h"
#include "ui/event_adapter.h"
#include "ui/open_dialog.h"
#include "ui/options_dialog.h"
#include "ui/shell_open.h"
#include "ui_TFORM1.h"

namespace tersanova {

TForm1* Form1 = nullptr;

namespace {

QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Texts of the user's locale (paths, figures) as the list shows them.
QString Local(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

int ClampToInt(std::size_t value) { return value > INT_MAX ? INT_MAX : static_cast<int>(value); }

// The window's side of a batch: Bar2 at the file being done, its row written into the report list
// as the pipeline forms it (Bar1 given the text's length before the filter runs), and the error
// that stopped the batch kept for the caller.
class WindowReports final : public batch::BatchObserver {
  public:
    explicit WindowReports(TForm1& form) : form_(form) {}

    void FileStarting(std::size_t index, std::size_t) override {
        form_.Bar2->setValue(ClampToInt(index));
    }
    void RowStarted(const FileRow& row, std::size_t text_length) override {
        // A caption the user can edit in place; nothing reads the edited text.
        item_ = new QTreeWidgetItem();
        item_->setFlags(item_->flags() | Qt::ItemIsEditable);
        form_.ListView1->addTopLevelItem(item_);
        item_->setText(0, Local(row.caption));
        item_->setText(1, Local(row.path));
        item_->setText(2, Local(row.size_in));
        form_.Bar1->setMaximum(ClampToInt(text_length));
        form_.Bar1->setValue(0);
    }
    void RowCompleted(const FileRow& row) override {
        item_->setText(3, Local(row.size_out));
        item_->setText(4, Local(row.release_size));
        item_->setText(5, Local(row.ratio));
    }
    void FileDone(std::size_t, const FileRow&) override {}
    void FileFailed(std::size_t, const Exception& error) override { failure = error; }

    std::optional<Exception> failure;

  private:
    TForm1& form_;
    QTreeWidgetItem* item_ = nullptr;
};

// While a batch runs: the window says so, and the pointer shows the busy cursor.
class Busy {
  public:
    explicit Busy(bool& flag) : flag_(flag) {
        flag_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Busy() {
        QApplication::restoreOverrideCursor();
        flag_ = false;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

  private:
    bool& flag_;
};

}  // namespace

TForm1::TForm1() : ui_(std::make_unique<Ui::TForm1>()), charset_(Charset::FromEnvironment()) {
    ui_->setupUi(this);
    Bar1 = ui_->Bar1;
    Bar2 = ui_->Bar2;
    CoolBar1 = ui_->CoolBar1;
    SpeedButton1 = ui_->SpeedButton1;
    OpenDialog1 = ui_->OpenDialog1;
    Memo1 = ui_->Memo1;
    ListView1 = ui_->ListView1;
    Label1 = ui_->Label1;
    Label2 = ui_->Label2;
    Image1 = ui_->Image1;
    SpeedButton2 = ui_->SpeedButton2;

    // The maker's addresses come from the version record, their one home.
    Label1->setText(FromView(version::kMakerHost));
    Label1->SizeToText();
    Label2->setText(FromView(version::kMakerEmail));
    Label2->SizeToText();

    QHeaderView* header = ListView1->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    for (int column = 0; column < 6; ++column) {
        header->resizeSection(column, kListColumnWidths[column]);
        ListView1->headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The selection shows only while the list has the focus.
    QPalette palette = ListView1->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Inactive, QPalette::Text));
    ListView1->setPalette(palette);

    FitCaptions(this);
    CenterOnScreen();
    ReadRegionalSettings();
    setAcceptDrops(true);

    ConnectHandler(SpeedButton1, &TSpeedButton::clicked, this, &TForm1::SpeedButton1Click);
    // The keyboard's way to the Open command.
    ConnectHandler(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, this,
                   &TForm1::SpeedButton1Click);
    ConnectHandler(Image1, &TImage::Click, this, &TForm1::Image1Click);
    ConnectHandler(Label1, &TLabel::Click, this, &TForm1::Label1Click);
    ConnectHandler(Label2, &TLabel::Click, this, &TForm1::Label2Click);
    ConnectHandler(SpeedButton2, &TSpeedButton::clicked, this, &TForm1::SpeedButton2Click);
}

TForm1::~TForm1() = default;

void TForm1::ReadRegionalSettings() { decimal_separator_ = UserDecimalSeparator(); }

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) ReadRegionalSettings();
    TForm::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (compressing_) {
        event->ignore();
        close_after_batch_ = true;
        return;
    }
    TForm::closeEvent(event);
}

void TForm1::SpeedButton1Click(QObject*) {
    if (compressing_) return;
    ListView1->clear();
    if (!OpenDialog1->Execute()) return;
    CompressFiles(OpenDialog1->Files());
}

void TForm1::CompressFiles(const std::vector<std::string>& paths) {
    if (compressing_) return;
    Bar2->setMaximum(ClampToInt(paths.size()));
    Bar2->setValue(0);
    std::vector<batch::FileJob> jobs;
    jobs.reserve(paths.size());
    for (const std::string& path : paths) jobs.emplace_back(path);
    // The batch's thread reads the separator while the window may learn of a new one.
    const std::string separator = decimal_separator_;
    batch::BatchOptions options;
    options.store_each_file = true;
    // Every chosen file is written once, also one that already holds its compressed bytes.
    options.identical = IdenticalFiles::Rewrite;
    options.before_store = before_store_;
    WindowReports reports(*this);
    {
        const Busy busy(compressing_);
        RunInBackground(jobs, {charset_, separator}, options, reports);
    }
    const bool close = std::exchange(close_after_batch_, false);
    if (reports.failure) throw *reports.failure;
    Bar2->setValue(Bar2->maximum());
    if (close) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (compressing_ || !event->mimeData()->hasUrls()) return;
    // A copy, never a move: the file manager must not take the files away.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TForm1::dropEvent(QDropEvent* event) {
    if (compressing_ || !event->mimeData()->hasUrls()) return;
    const QList<QUrl> urls = event->mimeData()->urls();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The batch runs once the drop is over, so the file manager is not kept waiting.
    QMetaObject::invokeMethod(
        this,
        [this, urls] {
            RunGuarded([&] {
                if (compressing_) return;
                const std::vector<std::string> paths = DroppedPaths(urls);
                if (paths.empty()) return;
                ListView1->clear();
                CompressFiles(paths);
            });
        },
        Qt::QueuedConnection);
}

void TForm1::Image1Click(QObject*) { ShellOpen({this, std::string(version::kMakerUrl)}); }

void TForm1::Label1Click(QObject*) { ShellOpen({this, std::string(version::kMakerUrl)}); }

void TForm1::Label2Click(QObject*) {
    ShellOpen({this, "mailto:" + std::string(version::kMakerEmail)});
}

void TForm1::SpeedButton2Click(QObject*) {
    if (Form2 == nullptr) return;
    Form2->show();
    Form2->raise();
    Form2->activateWindow();
}

}  // namespace tersanova
