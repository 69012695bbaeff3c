#include "ui/open_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <algorithm>

#include "ui/chosen_paths.h"

namespace tersanova {
namespace {

std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString Path(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// Qt's dialog with the existence checks left out: a typed name is accepted whether or not such
// a file exists. What the file-name box holds is the answer, as typed; the list's selection only
// counts while the box is empty.
class AcceptingFileDialog : public QFileDialog {
  public:
    AcceptingFileDialog(QWidget* owner, const QString& title, bool sizing)
        : QFileDialog(owner, title), sizing_(sizing) {}

    // The chosen names as the user gave them: typed (relative to the folder shown, or absolute),
    // or picked in the list.
    std::vector<std::string> ChosenNames() const {
        if (const QLineEdit* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            std::vector<std::string> typed =
                TypedNames(Bytes(box->text()), Bytes(QDir::homePath()));
            if (!typed.empty()) return typed;
        }
        std::vector<std::string> picked;
        const QString folder = directory().absolutePath();
        for (const QString& file : selectedFiles()) {
            QFileInfo info(file);
            // Names in the dialog's folder travel as names; others as the full path they are.
            picked.push_back(info.absolutePath() == folder ? Bytes(info.fileName()) : Bytes(file));
        }
        return picked;
    }

    void accept() override {
        // Patterns typed into the box show only the files that match, as Qt's own dialog does
        // with a pattern; the choice goes on.
        if (const QLineEdit* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            const std::vector<std::string> patterns = TypedPatterns(Bytes(box->text()));
            auto* files = findChild<QFileSystemModel*>();
            if (!patterns.empty() && files != nullptr) {
                QStringList filters;
                for (const std::string& pattern : patterns) filters << Path(pattern);
                files->setNameFilters(filters);
                return;
            }
        }
        const std::vector<std::string> names = ChosenNames();
        if (names.empty()) return;
        if (names.size() == 1) {
            // One folder: go into it, as the dialog does with a folder.
            const QString path = directory().absoluteFilePath(Path(names.front()));
            if (QFileInfo(path).isDir()) {
                setDirectory(path);
                if (auto* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) box->clear();
                return;
            }
        }
        QDialog::accept();
    }

  protected:
    // Placed once its size is final, just before it appears. Without sizing the window manager is
    // told the size is fixed.
    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        if (!sizing_) setFixedSize(size());
        QWidget* owner = parentWidget();
        QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            move(TOpenDialog::DialogPlace(screen->availableGeometry(), frameGeometry().size()));
        }
    }

  private:
    bool sizing_;
};

// Qt's dialog keeps its history and layout in the user's QtProject.conf and reads them back. The
// program keeps no settings: the user scope is sent where no file can ever be (a path inside
// /dev/null), so nothing is read from there and nothing is written.
void KeepNoDialogSettings() {
    static const bool kept = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("/dev/null/settings"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QStringLiteral("/dev/null/settings"));
        return true;
    }();
    static_cast<void>(kept);
}

}  // namespace

QPoint TOpenDialog::DialogPlace(const QRect& screen, const QSize& size) {
    const int free_width = screen.width() - size.width();
    const int free_height = screen.height() - size.height();
    return {screen.x() + std::max(free_width, 0) / 2, screen.y() + std::max(free_height, 0) / 3};
}

TOpenDialog::TOpenDialog(QWidget* parent) : QWidget(parent) { setVisible(false); }

QStringList TOpenDialog::NameFilters() const {
    QStringList filters;
    for (const FilterEntry& entry : ParseFilter(filter_.toStdString())) {
        QStringList patterns;
        for (const std::string& pattern : entry.patterns)
            patterns << QString::fromStdString(pattern);
        filters << QString::fromStdString(entry.description) + QStringLiteral(" (") +
                       patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

std::optional<TOpenDialog::Answer> TOpenDialog::ShowFileDialog() {
    KeepNoDialogSettings();
    QWidget* owner = QApplication::activeWindow();
    if (owner == nullptr) owner = window();
    AcceptingFileDialog dialog(owner, title_, options_.testFlag(ofEnableSizing));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(options_.testFlag(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                             : QFileDialog::AnyFile);
    dialog.setSizeGripEnabled(options_.testFlag(ofEnableSizing));
    dialog.setWindowModality(Qt::ApplicationModal);

    QStringList filters = NameFilters();
    dialog.setNameFilters(filters);
    if (filter_index_ >= 1 && filter_index_ <= filters.size()) {
        dialog.selectNameFilter(filters.at(filter_index_ - 1));
    }
    if (!file_name_.isEmpty()) {
        QFileInfo file(file_name_);
        dialog.setDirectory(file.absolutePath());
        dialog.selectFile(file_name_);
    } else if (!initial_dir_.isEmpty()) {
        dialog.setDirectory(initial_dir_);
    } else {
        dialog.setDirectory(QDir::homePath());  // the first showing of a run
    }

    if (dialog.exec() != QDialog::Accepted) return std::nullopt;

    Answer answer;
    answer.folder = Bytes(dialog.directory().absolutePath());
    answer.names = dialog.ChosenNames();
    answer.filter_index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return answer;
}

bool TOpenDialog::Execute() {
    std::optional<Answer> answer;
    if (answer_source_) {
        answer = answer_source_(*this);
    } else {
        answer = ShowFileDialog();
    }
    if (!answer || answer->names.empty()) return false;
    std::optional<std::vector<std::string>> paths = ChosenPaths(answer->folder, answer->names);
    if (!paths) return false;
    files_ = std::move(*paths);
    if (answer->filter_index >= 1) filter_index_ = answer->filter_index;
    file_name_ = Path(files_.front());
    return true;
}

}  // namespace tersanova
