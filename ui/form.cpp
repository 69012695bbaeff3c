#include "ui/form.h"

#include <QCloseEvent>
#include <QScreen>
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
                               QSize minimum) {
    size = size.boundedTo(free_area.size()).expandedTo(minimum);
    QPoint place(screen.x() + (screen.width() - size.width()) / 2,
                 screen.y() + (screen.height() - size.height()) / 2);
    // Inside the free area; a window that cannot shrink enough keeps its top left corner there.
    place.setX(
        std::max(std::min(place.x(), free_area.right() + 1 - size.width()), free_area.left()));
    place.setY(
        std::max(std::min(place.y(), free_area.bottom() + 1 - size.height()), free_area.top()));
    return {place, size};
}

void TForm::CenterOnScreen() {
    QScreen* screen = this->screen();
    if (screen == nullptr) return;
    const QRect place =
        ScreenCenterPlace(screen->geometry(), screen->availableGeometry(), size(), minimumSize());
    resize(place.size());
    move(place.topLeft());
}

}  // namespace tersanova
