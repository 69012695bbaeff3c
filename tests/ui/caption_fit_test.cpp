// Every caption of both windows shows whole at the layout's sizes, in whatever face the system
// gives for the layout's font family.
#include "ui/caption_fit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"

namespace tersanova {
namespace {

int TextWidth(const QWidget* control, const QString& text) {
    return QFontMetrics(control->font()).horizontalAdvance(text);
}

// Where a control's caption starts inside it, and the texts it shows there.
struct Caption {
    int left = 0;
    int room = 0;  // from left to the control's right edge or the end of its text field
    QStringList texts;
};

std::optional<Caption> CaptionOf(const QWidget* control) {
    const QStyle* style = control->style();
    if (auto* check = qobject_cast<const QCheckBox*>(control)) {
        const int left = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, control) +
                         style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, control);
        return Caption{left, control->width() - left, {check->text()}};
    }
    if (auto* radio = qobject_cast<const QRadioButton*>(control)) {
        const int left = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, control) +
                         style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, control);
        return Caption{left, control->width() - left, {radio->text()}};
    }
    if (auto* button = qobject_cast<const QPushButton*>(control)) {
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, control);
        return Caption{margin, control->width() - 2 * margin, {button->text()}};
    }
    if (auto* button = qobject_cast<const QToolButton*>(control)) {
        return Caption{0, control->width(), {button->text()}};
    }
    if (auto* list = qobject_cast<const QComboBox*>(control)) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        const QRect field =
            style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        Caption caption{field.left(), field.width(), {}};
        for (int i = 0; i < list->count(); ++i) caption.texts << list->itemText(i);
        return caption;
    }
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->text().isEmpty()) return std::nullopt;
        const QRect area = label->contentsRect();
        return Caption{area.left(), area.width(), {label->text()}};
    }
    return std::nullopt;
}

// The controls of a window whose caption is cut off at its right edge, or runs under a visible
// control beside it.
std::vector<std::string> CutCaptions(const QWidget& window) {
    std::vector<std::string> cut;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        const std::optional<Caption> caption = CaptionOf(control);
        if (!caption) continue;
        const QRect own = control->geometry();
        int right = own.left() + caption->left + caption->room;
        for (const QObject* child : control->parentWidget()->children()) {
            auto* other = qobject_cast<const QWidget*>(child);
            if (other == nullptr || other == control || other->isHidden()) continue;
            const QRect beside = other->geometry();
            if (beside.top() <= own.bottom() && beside.bottom() >= own.top() &&
                beside.left() > own.left() + caption->left) {
                right = std::min(right, beside.left());
            }
        }
        for (const QString& text : caption->texts) {
            const int end = own.left() + caption->left + TextWidth(control, text);
            if (end > right) {
                cut.push_back(control->objectName().toStdString() + ": \"" + text.toStdString() +
                              "\" ends at " + std::to_string(end) + ", room to " +
                              std::to_string(right));
            }
        }
    }
    return cut;
}

TEST(CaptionFit, EveryCaptionOfTheOptionsDialogShowsWhole) {
    TForm2 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(CutCaptions(form), std::vector<std::string>{});
    // Only the face may narrow: each caption keeps the layout's family.
    for (const QWidget* control : form.findChildren<QWidget*>())
        EXPECT_EQ(control->font().family(), QStringLiteral("MS Sans Serif"));
    form.hide();
}

TEST(CaptionFit, EveryCaptionOfTheMainWindowShowsWhole) {
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(CutCaptions(form), std::vector<std::string>{});

    QHeaderView* header = form.ListView1->header();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int column = 0; column < header->count(); ++column) {
        const QString text = form.ListView1->headerItem()->text(column);
        EXPECT_LE(QFontMetrics(header->font()).horizontalAdvance(text),
                  header->sectionSize(column) - 2 * margin)
            << text.toStdString();
    }
}

TEST(CaptionFit, FontNarrowsOnlyAsFarAsTheTextNeeds) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    const QString text = QStringLiteral("Zapisuj tylko gdy  kompresja większa niż:");
    const int natural = QFontMetrics(font).horizontalAdvance(text);

    EXPECT_EQ(FontFitting(font, text, natural), font);
    for (int room : {natural * 9 / 10, natural * 3 / 4, natural / 2}) {
        SCOPED_TRACE(room);
        const QFont fitting = FontFitting(font, text, room);
        EXPECT_LE(QFontMetrics(fitting).horizontalAdvance(text), room);
        EXPECT_EQ(fitting.family(), font.family());
        EXPECT_LE(QFontMetrics(fitting).height(), QFontMetrics(font).height());
    }
    // No room at all: the narrowest face tried, still a readable one.
    const QFont narrowest = FontFitting(font, text, 1);
    EXPECT_GE(narrowest.pointSizeF(), 5.5);
}

}  // namespace
}  // namespace tersanova
