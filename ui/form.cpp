#include "ui/form.h"

#include <QCloseEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

#include "ui/application.h"

namespace tersanova {

TForm::TForm(Qt::WindowFlags flags) : QWidget(nullptr, flags) {}

void TForm::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted() && Application != nullptr && Application->MainForm() == this) {
        Application->Terminate();
    }
}

QRect TForm::ScreenCenterPlace(const QRect& screen, const QRect& free_area, QSize size,
                               QSize minimum, const QMargins& frame) {
    size = size.grownBy(frame).boundedTo(free_area.size()).expandedTo(minimum.grownBy(frame));
    QPoint place(screen.x() + (screen.width() - size.width()) / 2,
                 screen.y() + (screen.height() - size.height()) / 2);
    // Inside the free area; a window that cannot shrink enough keeps its top left corner there.
    place.setX(
        std::max(std::min(place.x(), free_area.right() + 1 - size.width()), free_area.left()));
    place.setY(
        std::max(std::min(place.y(), free_area.bottom() + 1 - size.height()), free_area.top()));
    return QRect(place, size).marginsRemoved(frame);
}

QMargins TForm::FrameMargins() const {
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void TForm::CenterOnScreen() {
    QScreen* screen = this->screen();
    if (screen == nullptr) return;
    const QMargins frame = FrameMargins();
    const QRect place = ScreenCenterPlace(screen->geometry(), screen->availableGeometry(), size(),
                                          minimumSize(), frame);
    resize(place.size());
    // move() places the frame's top left corner.
    move(place.topLeft() - QPoint(frame.left(), frame.top()));
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_before_ || event->spontaneous()) return;
    shown_before_ = true;
    // The window manager frames the window once it is shown; its frame is known from then on.
    QTimer::singleShot(0, this, &TForm::FitFrameOnScreen);
}

void TForm::FitFrameOnScreen() {
    QScreen* screen = this->screen();
    if (screen == nullptr || FrameMargins().isNull()) return;
    if (!screen->availableGeometry().contains(frameGeometry())) CenterOnScreen();
}

}  // namespace tersanova
