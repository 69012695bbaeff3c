// The file row that CompressHtml reports: its cells, their order, the decimal separator.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>
#include <QTreeWidget>
#include <cstdlib>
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
    static Text Example() { return std::string(1023, 'x') + std::string(1024, '\t'); }

    TForm1 form_;
    std::optional<std::string> saved_numeric_, saved_all_;
};

TEST_F(FileRowTest, WorkedExampleWithPointAndThenCommaKeepingEarlierRows) {
    SwitchNumericLocale("C");
    Text result = form_.CompressHtml(Example(), "/www/index.htm");
    EXPECT_EQ(result, std::string(1023, 'x'));
    EXPECT_EQ(LastRow(),
              (Row{"index.htm", "/www/index.htm", "2.00 KB", "1.00 KB", "1.00 KB", "50 %"}));
    EXPECT_EQ(form_.Bar1->maximum(), 2047);
    EXPECT_EQ(form_.Bar1->value(), 0);

    SwitchNumericLocale("pl_PL.UTF-8");
    EXPECT_EQ(form_.DecimalSeparator(), ",");
    form_.CompressHtml(Example(), "/www/index.htm");
    EXPECT_EQ(LastRow(),
              (Row{"index.htm", "/www/index.htm", "2,00 KB", "1,00 KB", "1,00 KB", "50 %"}));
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
    form_.CompressHtml(Example(), "/www/index.htm");
    // Caption, path and Size in come before Bar1 takes the text's length; the rest after the
    // filter.
    EXPECT_EQ(writes, (std::vector<std::pair<int, int>>{
                          {0, 100}, {1, 100}, {2, 100}, {3, 2047}, {4, 2047}, {5, 2047}}));
}

TEST_F(FileRowTest, CaptionIsTheNameAfterTheLastSlash) {
    EXPECT_EQ(form_.CompressHtml("", "/srv/www/"), "");
    EXPECT_EQ(LastRow()[0], "");
    form_.CompressHtml("", "name.htm");
    EXPECT_EQ(LastRow()[0], "name.htm");
    EXPECT_EQ(LastRow()[1], "name.htm");
    form_.CompressHtml("", "/a\\b:c.htm");
    EXPECT_EQ(LastRow()[0], "a\\b:c.htm");
}

}  // namespace
}  // namespace tersanova
