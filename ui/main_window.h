// The main window: the tool band with the Open button, the logo and the maker's links, the report
// list of compressed files and the progress bar.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "system/charset.h"
#include "ui/form.h"

class QProgressBar;
class QTreeWidget;
namespace Ui {
class TForm1;
}

namespace tersanova {

class TCoolBar;
class TImage;
class TLabel;
class TMemo;
class TOpenDialog;
class TSpeedButton;

class TForm1 : public TForm {
    Q_OBJECT
  public:
    TForm1();
    ~TForm1() override;

    QProgressBar* Bar1;
    QProgressBar* Bar2;
    TCoolBar* CoolBar1;
    TSpeedButton* SpeedButton1;
    TOpenDialog* OpenDialog1;
    TMemo* Memo1;
    QTreeWidget* ListView1;
    TLabel* Label1;
    TLabel* Label2;
    TImage* Image1;
    TSpeedButton* SpeedButton2;

    // The Open command: compresses the chosen files in place, one row each.
    void SpeedButton1Click(QObject* sender);
    void Image1Click(QObject* sender);
    void Label1Click(QObject* sender);
    void Label2Click(QObject* sender);
    void SpeedButton2Click(QObject* sender);

    // Compresses the files in place in their order, one row each, with Bar2 counting them; each
    // file is stored, and waited for on the disk, before the next is loaded. The batch runs on a
    // thread of its own: the window keeps answering meanwhile, with the busy cursor, and takes no
    // second batch. An error stops the batch at the file it comes from and is thrown here once
    // the files before it are reported.
    void CompressFiles(const std::vector<std::string>& paths);
    // True while a batch runs.
    bool Compressing() const { return compressing_; }

    // Tests: called on the batch's thread just before each file is stored.
    void SetBeforeStore(std::function<void()> hook) { before_store_ = std::move(hook); }

    // The decimal separator the next rows are written with.
    const std::string& DecimalSeparator() const { return decimal_separator_; }

  protected:
    void changeEvent(QEvent* event) override;
    // Closing while a batch runs waits for the batch: the window closes once it has ended well.
    void closeEvent(QCloseEvent* event) override;
    // Files dropped from a file manager are compressed as if chosen with the Open command.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void ReadRegionalSettings();

    std::unique_ptr<Ui::TForm1> ui_;
    Charset charset_;
    std::string decimal_separator_;
    bool compressing_ = false;
    bool close_after_batch_ = false;
    std::function<void()> before_store_;
};

// The main window of the running program (null until created).
extern TForm1* Form1;

// Widths of the report list's columns, in their order.
inline constexpr int kListColumnWidths[6] = {150, 120, 90, 90, 110, 110};

}  // namespace tersanova
