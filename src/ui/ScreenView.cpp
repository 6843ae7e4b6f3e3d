/*
 * Lays out and paints the rendered screen. Layout sizes the paint box and the bitmap for the zoom
 * or for stretching. Render draws a screen buffer into that bitmap at a whole-number scale, and
 * the paint box asks Scaled for a picture of its own size each time it paints. Scaled keeps its
 * resampled picture until Layout, Render or a new box size clears it, so repaints with no change
 * reuse it. A resize of the scroll box's viewport is passed on as the Resized signal.
 */
#include "ui/ScreenView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "screen/ScreenRenderer.h"

namespace lumenprobe::ui {

class ScreenPaintBox : public QWidget {
public:
    ScreenPaintBox(ScreenView* view, QWidget* parent) : QWidget(parent), view_(view)
    {
        // Each paint covers the whole box, with either the picture or the window colour, so Qt
        // need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QImage& image = view_->Scaled(size());
        if (image.isNull())
            p.fillRect(rect(), palette().window());
        else
            p.drawImage(0, 0, image);
    }

private:
    ScreenView* view_;
};

namespace {

// The QImage uses the PixelImage's memory without copying it, four bytes a pixel, so it holds only
// while that PixelImage is unchanged; Shown hands out a detached copy.
QImage Wrap(const PixelImage& image)
{
    if (image.empty()) return {};
    return QImage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                  qsizetype(image.width) * 4, QImage::Format_RGB32);
}

}  // namespace

ScreenView::ScreenView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    scrollBox_ = new QScrollArea(this);
    scrollBox_->setObjectName(QStringLiteral("screens_scrollbox"));
    scrollBox_->setAlignment(Qt::AlignCenter);
    scrollBox_->setFrameShape(QFrame::NoFrame);
    scrollBox_->setBackgroundRole(QPalette::Dark);
    paintBox_ = new ScreenPaintBox(this, scrollBox_);
    paintBox_->setObjectName(QStringLiteral("screens_paintbox"));
    scrollBox_->setWidget(paintBox_);
    scrollBox_->viewport()->installEventFilter(this);
    layout->addWidget(scrollBox_);
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setObjectName(QStringLiteral("screens_scrollbar"));
    scrollBar_->hide();
    layout->addWidget(scrollBar_);
    Layout(100, false);
}

QWidget* ScreenView::PaintBox() const { return paintBox_; }

void ScreenView::Layout(int zoomPercent, bool stretch)
{
    zoom_ = zoomPercent;
    stretch_ = stretch;
    if (stretch) {
        // Stretching always renders at scale 1 into a 256 by 192 bitmap, which Scaled resamples to
        // whatever size the scroll box gives the paint box.
        if (bitmap_.width != 256 || bitmap_.height != 192) bitmap_ = PixelImage(256, 192);
        paintBox_->setMinimumSize(0, 0);
        paintBox_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        scrollBox_->setWidgetResizable(true);
    } else {
        // At 150% the box is 384 by 288 but the bitmap stays 256 by 192. At 200% both are 512 by
        // 384, and Render draws at scale 2.
        const int w = zoomPercent * 256 / 100, h = zoomPercent * 192 / 100;
        // Whole zooms are rendered at their size; the others are resampled
        // from the screen at its own size when painted.
        const int bw = zoomPercent % 100 == 0 ? w : 256, bh = zoomPercent % 100 == 0 ? h : 192;
        if (bitmap_.width != bw || bitmap_.height != bh) bitmap_ = PixelImage(bw, bh);
        scrollBox_->setWidgetResizable(false);
        paintBox_->setFixedSize(w, h);
    }
    scaledValid_ = false;
}

bool ScreenView::Render(const ScreenBuffer& buffer, bool grid, bool colours, int flashPhase)
{
    const int scale = !stretch_ && zoom_ % 100 == 0 ? zoom_ / 100 : 1;
    scaledValid_ = false;
    return renderScreen(buffer, bitmap_, scale, grid, colours, flashPhase);
}

void ScreenView::Repaint() { paintBox_->update(); }

const QImage& ScreenView::Scaled(const QSize& box) const
{
    if (scaledValid_ && scaledFor_ == box) return scaledImage_;
    scaledFor_ = box;
    scaledValid_ = true;
    if (box.width() < 1 || box.height() < 1 || bitmap_.empty()) {
        scaledImage_ = QImage();
        return scaledImage_;
    }
    // A stretched view shrinks only when the box is smaller than 256 by 192 in both directions; if
    // only one side is smaller, it is stretched.
    const bool shrink = stretch_ ? box.width() < 256 && box.height() < 192 : zoom_ < 100;
    // At a whole zoom the bitmap already has the box's size, so it is shown without resampling.
    if (!stretch_ && zoom_ % 100 == 0 && box.width() == bitmap_.width && box.height() == bitmap_.height) {
        scaledImage_ = Wrap(bitmap_);
        return scaledImage_;
    }
    scaled_ = PixelImage(box.width(), box.height());
    if (shrink)
        shrinkBitmap(bitmap_, scaled_);
    else
        stretchBitmap(bitmap_, scaled_);
    scaledImage_ = Wrap(scaled_);
    return scaledImage_;
}

QImage ScreenView::Shown() const { return Scaled(paintBox_->size()).copy(); }

bool ScreenView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scrollBox_->viewport() && event->type() == QEvent::Resize) emit Resized();
    return QWidget::eventFilter(watched, event);
}

}  // namespace lumenprobe::ui
