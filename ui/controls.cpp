#include "ui/controls.h"

#include <QBitmap>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/jpeg_image.h"

namespace tersanova {

TCoolBar::TCoolBar(QWidget* parent) : QWidget(parent) {}

void TCoolBar::setBandBitmap(const QPixmap& bitmap) {
    band_bitmap_ = bitmap;
    update();
}

void TCoolBar::setBandText(const QString& text) {
    band_text_ = text;
    update();
}

void TCoolBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!band_bitmap_.isNull()) {
        // Tiled from the band's corner, so the pattern stays in place when the band widens.
        painter.drawTiledPixmap(rect(), band_bitmap_, QPoint(0, 0));
    }
    if (!band_text_.trimmed().isEmpty()) {
        painter.setFont(font());
        painter.drawText(rect().adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, band_text_);
    }
}

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFocusPolicy(Qt::NoFocus);
}

void TSpeedButton::setGlyph(const QPixmap& glyph) {
    glyph_ = glyph;
    QPixmap shown = glyph;
    if (!glyph.isNull()) {
        QImage image = glyph.toImage();
        QColor transparent = image.pixelColor(0, image.height() - 1);
        shown.setMask(glyph.createMaskFromColor(transparent, Qt::MaskInColor));
    }
    setIcon(QIcon(shown));
    setIconSize(glyph.size());
}

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

void TLabel::SizeToText() { resize(sizeHint()); }

void TLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
    bool click = pressed_ && event->button() == Qt::LeftButton &&
                 rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click) emit Click();
}

TImage::TImage(QWidget* parent) : TLabel(parent) { setScaledContents(true); }

void TImage::setJpegResource(const QString& path) {
    jpeg_resource_ = path;
    picture_ = QImage();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) picture_ = DecodeJpeg(file.readAll());
    setPixmap(QPixmap::fromImage(picture_));
    FitToPicture();
}

void TImage::setAutoSize(bool on) {
    auto_size_ = on;
    FitToPicture();
}

void TImage::FitToPicture() {
    if (auto_size_ && !picture_.isNull()) resize(picture_.size().boundedTo(maximumSize()));
}

TButton::TButton(QWidget* parent) : QPushButton(parent) {}

void TButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !autoDefault() &&
        !isDefault()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

TListView::TListView(QWidget* parent) : QTreeWidget(parent) {}

bool TListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (index.isValid() && index.column() != 0) {
        if (trigger != EditKeyPressed) return false;
        return QTreeWidget::edit(index.siblingAtColumn(0), trigger, event);
    }
    return QTreeWidget::edit(index, trigger, event);
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

}  // namespace tersanova
