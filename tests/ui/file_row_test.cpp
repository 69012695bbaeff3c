// The file row that the window reports for a compressed file: its cells, their order, the decimal
// separator.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "fixtures.h"
#include "ui/main_window.h"

namespace tersanova {
namespace {

using testing::ApplicationTest;
using Row = std::vector<std::string>;

// The worked example: 2047 characters that the filter reduces to 1023.
class FileRowTest : public ApplicationTest {
  protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        const char* numeric = std::getenv("LC_NUMERIC");
        saved_numeric_ = numeric ? std::optional<std::string>(numeric) : std::nullopt;
        const char* all = std::getenv("LC_ALL");
        saved_all_ = all ? std::optional<std::string>(all) : std::nullopt;
        ::unsetenv("LC_ALL");
    }
    void TearDown() override {
        Restore("LC_NUMERIC", saved_numeric_);
        Restore("LC_ALL", saved_all_);
        ApplicationTest::TearDown();
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    void SwitchNumericLocale(const char* name) {
        ::setenv("LC_NUMERIC", name, 1);
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(&form_, &change);
    }
    Row LastRow() const {
        QTreeWidgetItem* item =
            form_.ListView1->topLevelItem(form_.ListView1->topLevelItemCount() - 1);
        Row row;
        for (int column = 0; column < 6; ++column) row.push_back(item->text(column).toStdString());
        return row;
    }
    // A file holding the text, in the test's folder; returns its path.
    std::string File(const std::string& name, const std::string& text) const {
        const std::string path = folder_.path().toStdString() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string Compress(const std::string& name, const std::string& text) {
        const std::string path = File(name, text);
        form_.CompressFiles({path});
        return path;
    }
    static std::string Example() { return std::string(1023, 'x') + std::string(1024, '\t'); }

    QTemporaryDir folder_;
    TForm1 form_;
    std::optional<std::string> saved_numeric_, saved_all_;
};

TEST_F(FileRowTest, WorkedExampleWithPointAndThenCommaKeepingEarlierRows) {
    SwitchNumericLocale("C");
    const std::string path = Compress("index.htm", Example());
    std::ifstream stored(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), std::string(1023, 'x'));
    EXPECT_EQ(LastRow(), (Row{"index.htm", path, "2.00 KB", "1.00 KB", "1.00 KB", "50 %"}));
    EXPECT_EQ(form_.Bar1->maximum(), 2047);
    EXPECT_EQ(form_.Bar1->value(), 0);

    SwitchNumericLocale("pl_PL.UTF-8");
    EXPECT_EQ(form_.DecimalSeparator(), ",");
    const std::string second = Compress("second.htm", Example());
    EXPECT_EQ(LastRow(), (Row{"second.htm", second, "2,00 KB", "1,00 KB", "1,00 KB", "50 %"}));
    EXPECT_EQ(form_.ListView1->topLevelItem(0)->text(2), QStringLiteral("2.00 KB"));
}

TEST_F(FileRowTest, CellsFillInTheirOrderAroundTheFilter) {
    SwitchNumericLocale("C");
    // Each time a cell is written: its column and Bar1's maximum at that moment.
    std::vector<std::pair<int, int>> writes;
    QObject::connect(form_.ListView1->model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& first) {
                         writes.push_back({first.column(), form_.Bar1->maximum()});
                     });
    Compress("index.htm", Example());
    // Caption, path and Size in come before Bar1 takes the text's length; the rest after the
    // filter.
    EXPECT_EQ(writes, (std::vector<std::pair<int, int>>{
                          {0, 100}, {1, 100}, {2, 100}, {3, 2047}, {4, 2047}, {5, 2047}}));
}

TEST_F(FileRowTest, CaptionIsTheNameAfterTheLastSlash) {
    Compress("a\\b:c.htm", "");
    EXPECT_EQ(LastRow()[0], "a\\b:c.htm");
}

}  // namespace
}  // namespace tersanova
