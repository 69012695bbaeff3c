// Base of the program's windows: a top-level widget owned by the application object.
#pragma once

#include <QMargins>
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
    // is made to fit it, as far as its minimum size allows, and kept inside it, with its frame once
    // the window manager has said how large the frame is (after the first showing).
    void CenterOnScreen();
    void showEvent(QShowEvent* event) override;

  public:
    // Where a window of the given size and minimum size goes on a screen with the given free area,
    // the window's frame around it: the whole framed window centred on the screen, then shrunk
    // and moved as little as needed to lie inside the free area. Returns the window's own place,
    // inside the frame.
    static QRect ScreenCenterPlace(const QRect& screen, const QRect& free_area, QSize size,
                                   QSize minimum, const QMargins& frame = {});

  private:
    // The frame's widths around the window as the window manager has drawn it; none before.
    QMargins FrameMargins() const;
    // After the first showing: a window whose frame does not lie whole in the free area is placed
    // again, frame counted.
    void FitFrameOnScreen();

    bool shown_before_ = false;
};

}  // namespace tersanova
