#include "ui/form.h"

#include <QCloseEvent>
#include <QScreen>

#include "ui/application.h"

namespace tersanova {

TForm::TForm(Qt::WindowFlags flags) : QWidget(nullptr, flags) {}

void TForm::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted() && Application != nullptr && Application->MainForm() == this) {
        Application->Terminate();
    }
}

void TForm::CenterOnScreen() {
    QScreen* screen = this->screen();
    if (screen == nullptr) return;
    QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

}  // namespace tersanova
