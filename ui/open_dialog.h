// The multi-select file open dialog: a component of its window that keeps its settings from the
// window's layout and remembers its last confirmed use. It shows Qt's own widget-based dialog.
#pragma once

#include <QFlags>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tersanova {

class TOpenDialog : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString filter READ filter WRITE setFilter)
    Q_PROPERTY(int filterIndex READ filterIndex WRITE setFilterIndex)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName)
    Q_PROPERTY(QString initialDir READ initialDir WRITE setInitialDir)
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(Options options READ options WRITE setOptions)
  public:
    enum Option {
        ofHideReadOnly = 0x1,
        ofAllowMultiSelect = 0x2,
        ofEnableSizing = 0x4,
        ofPathMustExist = 0x8,
        ofFileMustExist = 0x10,
    };
    Q_DECLARE_FLAGS(Options, Option)
    Q_FLAG(Options)

    explicit TOpenDialog(QWidget* parent = nullptr);

    QString filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }
    int filterIndex() const { return filter_index_; }
    void setFilterIndex(int index) { filter_index_ = index; }
    QString fileName() const { return file_name_; }
    void setFileName(const QString& name) { file_name_ = name; }
    QString initialDir() const { return initial_dir_; }
    void setInitialDir(const QString& dir) { initial_dir_ = dir; }
    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    Options options() const { return options_; }
    void setOptions(Options options) { options_ = options; }

    // Shows the dialog modally. True when the user confirmed a choice that fits the answer limit;
    // Files() then holds the chosen full paths.
    bool Execute();
    const std::vector<std::string>& Files() const { return files_; }

    // What a showing of the dialog answers: the folder, the names as chosen or typed, and the
    // filter entry selected (1-based). Nothing means cancelled.
    struct Answer {
        std::string folder;
        std::vector<std::string> names;
        int filter_index = 1;
    };
    // Tests: answers this dialog's next showings instead of the user. The function receives the
    // dialog as it is about to show. An empty function restores the real dialog.
    using AnswerSource = std::function<std::optional<Answer>(const TOpenDialog&)>;
    void SetAnswerSource(AnswerSource source) { answer_source_ = std::move(source); }

    // Where the dialog shows on a screen: centred across, a third of the free height above it.
    static QPoint DialogPlace(const QRect& screen, const QSize& size);

    // The Qt name filters for this dialog's filter string, in its order.
    QStringList NameFilters() const;

  private:
    std::optional<Answer> ShowFileDialog();

    QString filter_;
    int filter_index_ = 1;
    QString file_name_;
    QString initial_dir_;
    QString title_;
    Options options_ = Options(ofHideReadOnly) | ofEnableSizing;
    std::vector<std::string> files_;
    AnswerSource answer_source_;
};

}  // namespace tersanova

Q_DECLARE_OPERATORS_FOR_FLAGS(tersanova::TOpenDialog::Options)
