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
    // Places the window, at its current size, in the middle of the screen.
    void CenterOnScreen();
};

}  // namespace tersanova
