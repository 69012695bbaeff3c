// The options dialog: its fixed, disabled settings and its showing and hiding.
#include "ui/options_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>

namespace tersanova {
namespace {

class OptionsDialogTest : public ::testing::Test {
  protected:
    TForm2 form_;
};

TEST_F(OptionsDialogTest, WindowIsAFixedSizeHiddenDialog) {
    EXPECT_EQ(form_.windowTitle(), QStringLiteral("Opcje"));
    EXPECT_EQ(form_.size(), QSize(306, 207));
    EXPECT_EQ(form_.minimumSize(), QSize(306, 207));
    EXPECT_EQ(form_.maximumSize(), QSize(306, 207));
    EXPECT_EQ(form_.windowType(), Qt::Dialog);
    EXPECT_TRUE(form_.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(form_.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form_.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(form_.isVisible());
    EXPECT_EQ(form_.font().families().value(0), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(form_.font().pointSize(), 8);
}

struct ControlCase {
    const char* name;
    QRect geometry;
    const char* caption;
    bool checked;
};

TEST_F(OptionsDialogTest, ControlsHaveTheirPlacesCaptionsAndStates) {
    EXPECT_EQ(form_.GroupBox1->geometry(), QRect(8, 8, 289, 161));
    EXPECT_TRUE(form_.GroupBox1->title().isEmpty());
    EXPECT_TRUE(form_.GroupBox1->isEnabled());
    EXPECT_EQ(form_.GroupBox1->parentWidget(), &form_);
    EXPECT_EQ(form_.Button1->parentWidget(), &form_);
    EXPECT_EQ(form_.Button1->geometry(), QRect(219, 176, 75, 25));
    EXPECT_EQ(form_.Button1->text(), QStringLiteral("ok"));
    EXPECT_TRUE(form_.Button1->isEnabled());
    EXPECT_FALSE(form_.Button1->isDefault());
    EXPECT_FALSE(form_.Button1->autoDefault());

    const ControlCase cases[] = {
        {"CheckBox1", {8, 16, 161, 17}, "usuń kody nowego wiersza", true},
        {"CheckBox2", {8, 32, 161, 17}, "usuń kody powrotu", true},
        {"CheckBox3", {8, 48, 161, 17}, "usuń kody tabulacji", true},
        {"CheckBox4", {8, 64, 161, 17}, "usuń zbędne spacje", true},
        {"CheckBox5", {8, 80, 161, 17}, "usuń komentarze", true},
        {"RadioButton1", {8, 104, 113, 17}, "Zawsze zapisuj", true},
        {"RadioButton2", {8, 120, 225, 17}, "Zapisuj tylko gdy  kompresja większa niż:", false},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = form_.findChild<QAbstractButton*>(QString::fromLatin1(c.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parentWidget(), form_.GroupBox1);
        EXPECT_EQ(button->geometry(), c.geometry);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(button->isChecked(), c.checked);
        EXPECT_FALSE(button->isEnabled());
    }
    EXPECT_TRUE(form_.RadioButton1->autoExclusive());
    EXPECT_TRUE(form_.RadioButton2->autoExclusive());
    EXPECT_NE(form_.RadioButton1->focusPolicy() & Qt::TabFocus, 0);
}

TEST_F(OptionsDialogTest, ThresholdListShowsFivePerCentAfterCreation) {
    QComboBox* list = form_.ComboBox1;
    EXPECT_EQ(list->parentWidget(), form_.GroupBox1);
    EXPECT_EQ(list->geometry(), QRect(224, 120, 57, 21));
    EXPECT_FALSE(list->isEditable());
    EXPECT_FALSE(list->isEnabled());
    const QStringList entries = {"1 %", "2 %", "3 %",  "4 %",  "5 %",  "6 %",  "7 %",
                                 "8 %", "9 %", "10 %", "15 %", "20 %", "25 %", "30 %"};
    ASSERT_EQ(list->count(), entries.size());
    for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->itemText(i), entries[i]);
    EXPECT_EQ(list->currentIndex(), 4);
    EXPECT_EQ(list->currentText(), QStringLiteral("5 %"));
}

TEST_F(OptionsDialogTest, TabOrderRunsFromOkThroughTheGroup) {
    const std::vector<QWidget*> order = {form_.Button1,      form_.ComboBox1, form_.RadioButton2,
                                         form_.RadioButton1, form_.CheckBox5, form_.CheckBox4,
                                         form_.CheckBox3,    form_.CheckBox2, form_.CheckBox1};
    // The chain also passes through widgets that take no focus; the controls keep their order.
    std::vector<QWidget*> seen;
    QWidget* widget = form_.Button1;
    for (int step = 0; step < 64 && seen.size() < order.size(); ++step) {
        if (std::find(order.begin(), order.end(), widget) != order.end()) seen.push_back(widget);
        widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(seen, order);
}

TEST_F(OptionsDialogTest, OkAndCloseBoxHideTheSameDialogWithItsSettings) {
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    QTest::mouseClick(form_.Button1, Qt::LeftButton);
    EXPECT_FALSE(form_.isVisible());

    form_.show();
    EXPECT_TRUE(form_.isVisible());
    EXPECT_TRUE(form_.close());  // the title bar's close box
    EXPECT_FALSE(form_.isVisible());

    form_.show();
    EXPECT_EQ(form_.ComboBox1->currentText(), QStringLiteral("5 %"));
    EXPECT_TRUE(form_.CheckBox1->isChecked());
    form_.hide();
}

TEST_F(OptionsDialogTest, EscapeClosesIt) {
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    QTest::keyClick(form_.CheckBox1, Qt::Key_Escape);
    EXPECT_FALSE(form_.isVisible());
    EXPECT_TRUE(form_.CheckBox1->isChecked());  // nothing else changed
}

TEST_F(OptionsDialogTest, EnterOnTheFocusedOkButtonPressesIt) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        form_.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
        form_.Button1->setFocus();
        QTest::keyClick(form_.Button1, key,
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_FALSE(form_.isVisible());
    }
    // Still neither the default button nor one that Enter elsewhere in the dialog would press.
    EXPECT_FALSE(form_.Button1->isDefault());
    EXPECT_FALSE(form_.Button1->autoDefault());
}

}  // namespace
}  // namespace tersanova
