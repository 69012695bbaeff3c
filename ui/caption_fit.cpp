#include "ui/caption_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <algorithm>
#include <vector>

namespace tersanova {
namespace {

// Narrowest stretch tried before the size goes down, and the smallest sizes.
constexpr int kNarrowestStretch = 75;
constexpr int kStretchStep = 5;
constexpr qreal kSmallestPoints = 5.5;
constexpr int kSmallestPixels = 7;

// Pixels kept free between a caption and a sibling on its right.
constexpr int kSiblingGap = 2;

int Width(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(text);
}

// Where a control's caption starts and how far it may run, in the control's own coordinates.
struct TextArea {
    int left = 0;
    int width = -1;
};

TextArea ButtonTextArea(const QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button) != nullptr) {
        element = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton*>(button) != nullptr) {
        element = QStyle::SE_RadioButtonContents;
    } else if (qobject_cast<const QToolButton*>(button) != nullptr) {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        return {margin / 2, button->width() - margin};
    }
    const QRect area = button->style()->subElementRect(element, &option, button);
    return {area.left(), area.width()};
}

TextArea ComboTextArea(const QComboBox* list) {
    QStyleOptionComboBox option;
    option.initFrom(list);
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, list);
    return {field.left() + 1, field.width() - 2};
}

// The area, cut short by the first visible sibling on the same line to its right.
int RoomAmongSiblings(const QWidget* control, TextArea area) {
    if (area.width < 0) return area.width;
    const QWidget* parent = control->parentWidget();
    if (parent == nullptr) return area.width;
    const QRect own = control->geometry();
    const int text_left = own.left() + area.left;
    int right = text_left + area.width;
    for (const QObject* child : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (sibling == nullptr || sibling == control || sibling->isHidden()) continue;
        if (sibling->isWindow()) continue;
        const QRect other = sibling->geometry();
        const bool same_line = other.top() <= own.bottom() && other.bottom() >= own.top();
        if (same_line && other.left() > text_left)
            right = std::min(right, other.left() - kSiblingGap);
    }
    return right - text_left;
}

void FitControl(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (button->text().isEmpty()) return;
        const int room = RoomAmongSiblings(button, ButtonTextArea(button));
        if (Width(button->font(), button->text()) > room)
            button->setFont(FontFitting(button->font(), button->text(), room));
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        const int room = RoomAmongSiblings(list, ComboTextArea(list));
        QFont font = list->font();
        for (int i = 0; i < list->count(); ++i) font = FontFitting(font, list->itemText(i), room);
        if (font != list->font()) list->setFont(font);
    } else if (auto* header = qobject_cast<QHeaderView*>(control)) {
        QAbstractItemModel* model = header->model();
        if (model == nullptr) return;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        QFont font = header->font();
        for (int section = 0; section < header->count(); ++section) {
            const QString text =
                model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
            font = FontFitting(font, text, header->sectionSize(section) - 2 * margin);
        }
        if (font != header->font()) header->setFont(font);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        if (label->text().isEmpty() || label->wordWrap()) return;
        const QRect area = label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0);
        const int room = RoomAmongSiblings(label, {area.left(), area.width()});
        if (Width(label->font(), label->text()) > room)
            label->setFont(FontFitting(label->font(), label->text(), room));
    }
}

}  // namespace

QFont FontFitting(const QFont& font, const QString& text, int room) {
    QFont fitting = font;
    for (int stretch = 100 - kStretchStep;
         Width(fitting, text) > room && stretch >= kNarrowestStretch; stretch -= kStretchStep) {
        fitting.setStretch(stretch);
    }
    // The stretch may not narrow every face: then the size goes down, half a point at a time.
    while (Width(fitting, text) > room) {
        if (fitting.pointSizeF() > 0) {
            if (fitting.pointSizeF() <= kSmallestPoints) break;
            fitting.setPointSizeF(fitting.pointSizeF() - 0.5);
        } else {
            if (fitting.pixelSize() <= kSmallestPixels) break;
            fitting.setPixelSize(fitting.pixelSize() - 1);
        }
    }
    return fitting;
}

void FitCaptions(QWidget* window) {
    for (QWidget* control : window->findChildren<QWidget*>()) FitControl(control);
}

}  // namespace tersanova
