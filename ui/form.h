// Base of the program's windows: a top-level widget owned by the application object.
#pragma once

#include <QWidget>

namespace tersanova {

class TForm : public QWidget {
    Q_OBJECT
  public:
    explicit TForm(Qt::WindowFlags flags = {});

  protected:
    // Closing the application's main window ends the program; closing any other window hides it.
    void closeEvent(QCloseEvent* event) override;
    // Places the window in the middle of its screen. A window larger than the screen's free area
    // is made to fit it, as far as its minimum size allows, and kept inside it.
    void CenterOnScreen();

  public:
    // Where a window of the given size and minimum size goes on a screen with the given free area:
    // centred on the screen, then shrunk and moved as little as needed to lie inside the free area.
    static QRect ScreenCenterPlace(const QRect& screen, const QRect& free_area, QSize size,
                                   QSize minimum);
};

}  // namespace tersanova
