// The main window as its layout builds it: controls, their places, texts and looks; resizing; the
// links; the options button.
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

#include "cli/known_types.h"
#include "fixtures.h"
#include "tersanova/version_record.h"
#include "ui/chosen_paths.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/open_dialog.h"
#include "ui/options_dialog.h"

namespace tersanova {
namespace {

using testing::ApplicationTest;

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        form_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    }
    TForm1 form_;
};

void ExpectFont(const QWidget* widget, int points, bool underline = false) {
    SCOPED_TRACE(widget->objectName().toStdString());
    EXPECT_EQ(widget->font().families().value(0), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(widget->font().pointSize(), points);
    EXPECT_EQ(widget->font().underline(), underline);
    EXPECT_FALSE(widget->font().bold());
    EXPECT_FALSE(widget->font().italic());
}

TEST_F(MainWindowTest, WindowHasItsCaptionClientSizeAndFont) {
    EXPECT_EQ(form_.windowTitle(), QStringLiteral("Tersanova"));
    EXPECT_EQ(form_.size(), QSize(688, 453));
    EXPECT_TRUE(form_.toolTip().isEmpty());
    ExpectFont(&form_, 8);
}

TEST_F(MainWindowTest, ClientAreaStacksBandListAndBar) {
    EXPECT_EQ(form_.CoolBar1->geometry(), QRect(0, 0, 688, 65));
    EXPECT_EQ(form_.ListView1->geometry(), QRect(0, 65, 688, 378));
    EXPECT_EQ(form_.Bar2->geometry(), QRect(0, 443, 688, 10));
    EXPECT_FALSE(form_.Bar1->isVisibleTo(&form_));
    EXPECT_EQ(form_.Bar1->maximumHeight(), 10);
    EXPECT_EQ(form_.Memo1->geometry(), QRect(512, 80, 137, 49));
    EXPECT_FALSE(form_.Memo1->isVisibleTo(&form_));
    EXPECT_FALSE(form_.OpenDialog1->isVisibleTo(&form_));
    for (QWidget* child :
         {static_cast<QWidget*>(form_.Bar1), static_cast<QWidget*>(form_.Bar2),
          static_cast<QWidget*>(form_.CoolBar1), static_cast<QWidget*>(form_.Memo1),
          static_cast<QWidget*>(form_.ListView1)}) {
        EXPECT_EQ(child->parentWidget(), &form_) << child->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, BandCarriesItsControlsAtTheirPlaces) {
    ExpectFont(form_.CoolBar1, 44);
    EXPECT_EQ(form_.CoolBar1->bandText(), QStringLiteral(" "));

    struct Placed {
        QWidget* control;
        QRect geometry;
    };
    for (const Placed& placed :
         {Placed{form_.SpeedButton1, {8, 1, 57, 56}}, Placed{form_.Image1, {72, 0, 146, 60}},
          Placed{form_.SpeedButton2, {560, 9, 57, 56}}}) {
        EXPECT_EQ(placed.control->parentWidget(), form_.CoolBar1);
        EXPECT_EQ(placed.control->geometry(), placed.geometry)
            << placed.control->objectName().toStdString();
    }
    EXPECT_EQ(form_.Label1->parentWidget(), form_.CoolBar1);
    EXPECT_EQ(form_.Label2->parentWidget(), form_.CoolBar1);
    EXPECT_EQ(form_.Label1->pos(), QPoint(232, 8));
    EXPECT_EQ(form_.Label2->pos(), QPoint(232, 32));
    EXPECT_EQ(form_.Label1->size(), form_.Label1->sizeHint());
    EXPECT_EQ(form_.Label2->size(), form_.Label2->sizeHint());
    EXPECT_EQ(form_.Image1->maximumHeight(), 80);
    EXPECT_TRUE(form_.Image1->hasScaledContents());
}

TEST_F(MainWindowTest, PicturesAreTheLayoutsOwn) {
    // The logo comes through the program's own decoder (RGB888), one to one at its size.
    EXPECT_EQ(form_.Image1->Picture().size(), QSize(146, 60));
    EXPECT_EQ(form_.Image1->Picture().format(), QImage::Format_RGB888);
    EXPECT_EQ(form_.SpeedButton1->glyph().size(), QSize(27, 32));
    EXPECT_EQ(form_.SpeedButton2->glyph().size(), QSize(28, 33));
    EXPECT_EQ(form_.SpeedButton1->iconSize(), QSize(27, 32));
    // The glyph's background colour (its lower left pixel) is drawn transparent.
    QImage shown = form_.SpeedButton1->icon().pixmap(QSize(27, 32)).toImage();
    EXPECT_EQ(shown.pixelColor(0, 31).alpha(), 0);
    EXPECT_EQ(form_.CoolBar1->bandBitmap().size(), QSize(65, 65));
}

TEST_F(MainWindowTest, BandControlsShowTheirTextsFontsCursorsAndHints) {
    EXPECT_EQ(form_.SpeedButton1->text(), QStringLiteral("Open"));
    EXPECT_EQ(form_.SpeedButton2->text(), QStringLiteral("Options"));
    for (TSpeedButton* button : {form_.SpeedButton1, form_.SpeedButton2}) {
        ExpectFont(button, 8);
        EXPECT_TRUE(button->autoRaise());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(button->shortcut().isEmpty());
    }
    EXPECT_TRUE(form_.SpeedButton1->isVisibleTo(&form_));
    EXPECT_FALSE(form_.SpeedButton2->isVisibleTo(&form_));

    EXPECT_EQ(form_.Label1->text(), QStringLiteral("www.velmora.example"));
    EXPECT_EQ(form_.Label2->text(), QStringLiteral("kontakt@velmora.example"));
    for (TLabel* label : {form_.Label1, form_.Label2}) {
        ExpectFont(label, 10, /*underline=*/true);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        EXPECT_FALSE(label->autoFillBackground());
    }
    for (QWidget* linked :
         {static_cast<QWidget*>(form_.Image1), static_cast<QWidget*>(form_.Label1),
          static_cast<QWidget*>(form_.Label2)}) {
        EXPECT_EQ(linked->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(form_.SpeedButton1->cursor().shape(), Qt::ArrowCursor);

    const QString invitation = QStringLiteral("Zapraszamy na naszą stronę");
    EXPECT_EQ(form_.SpeedButton1->toolTip(), QStringLiteral("Open html and compress"));
    EXPECT_EQ(form_.Image1->toolTip(), invitation);
    EXPECT_EQ(form_.Label1->toolTip(), invitation);
    EXPECT_TRUE(form_.Label2->toolTip().isEmpty());
    EXPECT_EQ(form_.SpeedButton2->toolTip(),
              QStringLiteral("Dodaj pliki przeznaczone do kompresji"));
}

TEST_F(MainWindowTest, ListHasSixColumnsEditableCaptionsAndNoSorting) {
    QTreeWidget* list = form_.ListView1;
    const QStringList captions = {"File", "Path", "Size in", "Size out", "Release size", "Ratio"};
    ASSERT_EQ(list->columnCount(), 6);
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(list->headerItem()->text(column), captions[column]);
        EXPECT_EQ(list->header()->sectionSize(column), kListColumnWidths[column]);
    }
    EXPECT_EQ(std::vector<int>(std::begin(kListColumnWidths), std::end(kListColumnWidths)),
              (std::vector<int>{150, 120, 90, 90, 110, 110}));
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_FALSE(list->isSortingEnabled());
    EXPECT_TRUE(list->header()->sectionsClickable());
    EXPECT_FALSE(list->header()->isHidden());
    EXPECT_EQ(list->header()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(list->rootIsDecorated());
    EXPECT_TRUE(list->editTriggers().testFlag(QAbstractItemView::EditKeyPressed));
}

TEST_F(MainWindowTest, OnlyTheCaptionOfARowIsEditedInPlace) {
    QTreeWidget* list = form_.ListView1;
    auto* row = new QTreeWidgetItem(
        QStringList{"a.htm", "/srv/a.htm", "0.01 KB", "0.00 KB", "0.01 KB", "50 %"});
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    list->addTopLevelItem(row);
    list->setFocus();
    const auto editing = [&](int column) {
        return list->indexWidget(list->model()->index(0, column)) != nullptr;
    };

    // F2 from any cell of the row edits its caption.
    for (int column : {0, 3, 5}) {
        SCOPED_TRACE(column);
        list->setCurrentItem(row, column);
        QTest::keyClick(list->viewport(), Qt::Key_F2);
        EXPECT_TRUE(editing(0));
        for (int other = 1; other < 6; ++other) EXPECT_FALSE(editing(other)) << other;
        QTest::keyClick(list->focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(editing(0));
    }
    // The mouse edits no other cell.
    list->setCurrentItem(row, 2);
    const QRect cell = list->visualRect(list->model()->index(0, 2));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    for (int column = 0; column < 6; ++column) EXPECT_FALSE(editing(column)) << column;
    EXPECT_EQ(row->text(2), QStringLiteral("0.01 KB"));
}

TEST_F(MainWindowTest, BarsAndHolderStartAsTheLayoutSays) {
    for (QProgressBar* bar : {form_.Bar1, form_.Bar2}) {
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 100);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(bar->orientation(), Qt::Horizontal);
    }
    EXPECT_EQ(form_.Memo1->lines(), QStringLiteral("Memo1"));
    EXPECT_EQ(form_.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(MainWindowTest, OpenDialogKeepsItsFilterAndOptions) {
    TOpenDialog* dialog = form_.OpenDialog1;
    EXPECT_EQ(dialog->filterIndex(), 1);
    EXPECT_EQ(dialog->options(),
              TOpenDialog::Options(TOpenDialog::ofHideReadOnly) | TOpenDialog::ofAllowMultiSelect);
    EXPECT_TRUE(dialog->title().isEmpty());
    EXPECT_TRUE(dialog->fileName().isEmpty());
    EXPECT_TRUE(dialog->initialDir().isEmpty());

    // The entries are the command's known types (one table for both programs), in their order
    // under the window's descriptions, then all of them together.
    const std::string descriptions[] = {"pliki html",  "pliki php", "pliki style css",
                                        "pliki txt",   "SSI",       "Active Pages",
                                        "ColdFussion", "XML"};
    ASSERT_EQ(std::size(descriptions), std::size(cli::kKnownTypes));
    std::string filter;
    std::string all;
    for (std::size_t i = 0; i < std::size(descriptions); ++i) {
        const std::string patterns(cli::kKnownTypes[i].patterns);
        filter += (filter.empty() ? "" : "|") + descriptions[i] + "|" + patterns;
        all += (all.empty() ? "" : ";") + patterns;
    }
    filter += "|Wszystkie znane typy|" + all;
    EXPECT_EQ(dialog->filter().toStdString(), filter);

    std::vector<FilterEntry> entries = ParseFilter(dialog->filter().toStdString());
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_EQ(entries[2].patterns, std::vector<std::string>{"*.css"});
    EXPECT_EQ(dialog->NameFilters().value(0),
              QStringLiteral("pliki html (*.htm *.html *.jhtml *.jhtm)"));
    EXPECT_EQ(dialog->NameFilters().value(6), QStringLiteral("ColdFussion (*.cfml *.cfm)"));
}

TEST_F(MainWindowTest, ResizingKeepsBandFullWidthAndBarAtTheBottom) {
    form_.resize(1000, 700);
    QTRY_COMPARE_WITH_TIMEOUT(form_.CoolBar1->width(), 1000, 2000);
    EXPECT_EQ(form_.CoolBar1->geometry(), QRect(0, 0, 1000, 65));
    EXPECT_EQ(form_.Bar2->geometry(), QRect(0, 690, 1000, 10));
    EXPECT_EQ(form_.ListView1->geometry(), QRect(0, 65, 1000, 625));
    EXPECT_EQ(form_.SpeedButton1->geometry(), QRect(8, 1, 57, 56));
    EXPECT_EQ(form_.Label2->pos(), QPoint(232, 32));
    EXPECT_EQ(form_.Memo1->geometry(), QRect(512, 80, 137, 49));
}

class MainWindowLinksTest : public ApplicationTest {
  protected:
    TForm1 form_;
};

TEST_F(MainWindowLinksTest, LogoAndWebLabelOpenTheSiteAndMailLabelTheAddress) {
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    QTest::mouseClick(form_.Image1, Qt::LeftButton);
    QTest::mouseClick(form_.Label1, Qt::LeftButton);
    QTest::mouseClick(form_.Label2, Qt::LeftButton);
    QTest::mouseClick(form_.Label2, Qt::RightButton);  // not a click

    ASSERT_EQ(calls_.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls_[i].owner, &form_);
        EXPECT_EQ(calls_[i].file, "http://www.velmora.example/");
    }
    EXPECT_EQ(calls_[2].owner, &form_);
    EXPECT_EQ(calls_[2].file, "mailto:kontakt@velmora.example");
    EXPECT_EQ(version::kMakerUrl, "http://www.velmora.example/");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(MainWindowLinksTest, OptionsButtonShowsTheOneOptionsDialog) {
    TForm2 options;
    Form2 = &options;
    QPointer<TForm2> before = Form2;
    for (int i = 0; i < 3; ++i) form_.SpeedButton2Click(form_.SpeedButton2);
    EXPECT_TRUE(options.isVisible());
    EXPECT_EQ(Form2, before.data());
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [](QWidget* w) { return qobject_cast<TForm2*>(w) != nullptr; }),
              1);
    Form2 = nullptr;
}

}  // namespace
}  // namespace tersanova

namespace tersanova {
namespace {

struct PlaceCase {
    const char* name;
    QRect screen, free_area;
    QSize size, minimum;
    QRect place;
    QMargins frame = {};
};

class WindowPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(WindowPlaceTest, CentredOnTheScreenAndWholeInItsFreeArea) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(TForm::ScreenCenterPlace(c.screen, c.free_area, c.size, c.minimum, c.frame), c.place);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowPlaceTest,
    ::testing::Values(
        PlaceCase{
            "Fits", {0, 0, 1024, 768}, {0, 0, 1024, 740}, {688, 453}, {0, 0}, {168, 157, 688, 453}},
        PlaceCase{"CentredOnTheWholeScreenNotTheFreeArea",
                  {0, 0, 1000, 600},
                  {0, 40, 1000, 560},
                  {600, 400},
                  {0, 0},
                  {200, 100, 600, 400}},
        PlaceCase{"PushedBelowATopPanel",
                  {0, 0, 1000, 500},
                  {0, 60, 1000, 440},
                  {600, 400},
                  {0, 0},
                  {200, 60, 600, 400}},
        // 1280 x 1024 at twice the scale: 640 x 512 for the window's 688 x 453.
        PlaceCase{"ScaledTwiceOn1280x1024",
                  {0, 0, 640, 512},
                  {0, 0, 640, 512},
                  {688, 453},
                  {0, 0},
                  {0, 29, 640, 453}},
        // 1024 x 768 at twice the scale: the title bar and the borders count too.
        PlaceCase{"ScaledTwiceOn1024x768WithItsFrame",
                  {0, 0, 512, 384},
                  {0, 0, 512, 384},
                  {688, 453},
                  {0, 0},
                  {2, 25, 508, 357},
                  {2, 25, 2, 2}},
        PlaceCase{"FramedAndFitting",
                  {0, 0, 1024, 768},
                  {0, 0, 1024, 740},
                  {688, 453},
                  {0, 0},
                  {168, 167, 688, 453},
                  {1, 20, 1, 1}},
        PlaceCase{"ShrunkNoFurtherThanItsMinimum",
                  {0, 0, 640, 480},
                  {0, 0, 640, 480},
                  {800, 600},
                  {700, 100},
                  {0, 0, 700, 480}},
        PlaceCase{"SecondScreen",
                  {1920, 0, 1280, 1024},
                  {1920, 0, 1280, 1000},
                  {1400, 453},
                  {0, 0},
                  {1920, 285, 1280, 453}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info_) { return std::string(info_.param.name); });

TEST(OpenDialogPlace, CentredAcrossWithAThirdOfTheFreeHeightAbove) {
    EXPECT_EQ(TOpenDialog::DialogPlace(QRect(0, 0, 1000, 700), QSize(400, 400)), QPoint(300, 100));
    EXPECT_EQ(TOpenDialog::DialogPlace(QRect(1920, 30, 1280, 994), QSize(640, 400)),
              QPoint(2240, 228));
    EXPECT_EQ(TOpenDialog::DialogPlace(QRect(0, 0, 300, 200), QSize(400, 400)), QPoint(0, 0));
}

}  // namespace
}  // namespace tersanova
