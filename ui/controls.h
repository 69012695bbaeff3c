// The small controls the windows' layouts are made of, on top of plain Qt widgets.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

namespace tersanova {

// A tool band whose one band draws its own picture, tiled from the band's top left corner.
class TCoolBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap bandBitmap READ bandBitmap WRITE setBandBitmap)
    Q_PROPERTY(QString bandText READ bandText WRITE setBandText)
  public:
    explicit TCoolBar(QWidget* parent = nullptr);
    QPixmap bandBitmap() const { return band_bitmap_; }
    void setBandBitmap(const QPixmap& bitmap);
    QString bandText() const { return band_text_; }
    void setBandText(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap band_bitmap_;
    QString band_text_;
};

// A flat button with a glyph above its caption. The colour of the glyph's lower left pixel is
// drawn transparent. It takes no keyboard focus.
class TSpeedButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QPixmap glyph READ glyph WRITE setGlyph)
  public:
    explicit TSpeedButton(QWidget* parent = nullptr);
    QPixmap glyph() const { return glyph_; }
    void setGlyph(const QPixmap& glyph);

  private:
    QPixmap glyph_;
};

// A label that reports a click of the left mouse button released over it.
class TLabel : public QLabel {
    Q_OBJECT
  public:
    explicit TLabel(QWidget* parent = nullptr);
    // Resizes the label to its text.
    void SizeToText();

  signals:
    void Click();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool pressed_ = false;
};

// A picture decoded from JPEG data (a resource path), stretched to the control's size. With auto
// size on, the control takes the picture's size, within its maximum size.
class TImage : public TLabel {
    Q_OBJECT
    Q_PROPERTY(QString jpegResource READ jpegResource WRITE setJpegResource)
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
  public:
    explicit TImage(QWidget* parent = nullptr);
    QString jpegResource() const { return jpeg_resource_; }
    void setJpegResource(const QString& path);
    bool autoSize() const { return auto_size_; }
    void setAutoSize(bool on);
    // The decoded picture (null when the data could not be decoded).
    const QImage& Picture() const { return picture_; }

  private:
    void FitToPicture();

    QString jpeg_resource_;
    QImage picture_;
    bool auto_size_ = false;
};

// A push button that Enter presses while it has the focus, as Space does, without being the
// window's default button.
class TButton : public QPushButton {
    Q_OBJECT
  public:
    explicit TButton(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A report list whose rows are edited in place by their caption only. F2 on any cell of a row edits
// the row's caption; the mouse edits it on the caption's own cell.
class TListView : public QTreeWidget {
    Q_OBJECT
  public:
    explicit TListView(QWidget* parent = nullptr);

  protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
};

// The hidden multi-line edit of the layout. It only keeps the text the layout gives it: the batch
// holds the files' texts itself.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString lines READ lines WRITE setLines)
  public:
    explicit TMemo(QWidget* parent = nullptr);
    QString lines() const { return toPlainText(); }
    void setLines(const QString& text) { setPlainText(text); }
};

}  // namespace tersanova
