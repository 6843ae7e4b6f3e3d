#include "ui/PictureView.h"

#include <QPainter>

namespace lumenprobe::ui {

PictureCanvas::PictureCanvas(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("picview_image")); }

void PictureCanvas::SetImage(QImage image)
{
    image_ = std::move(image);
    updateGeometry();
    update();
}

void PictureCanvas::SetStretch(bool stretch, bool proportional)
{
    stretch_ = stretch;
    proportional_ = proportional;
    update();
}

QRect PictureCanvas::TargetRect() const
{
    if (image_.isNull()) return {};
    if (!stretch_) return QRect(QPoint(0, 0), image_.size());
    if (!proportional_) return rect();
    const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint(0, 0), fitted);
}

void PictureCanvas::paintEvent(QPaintEvent*)
{
    if (image_.isNull()) return;
    QPainter painter(this);
    const QRect target = TargetRect();
    // Enlarged Spectrum pictures keep their sharp pixels; reduced ones are smoothed.
    const bool enlarging = target.width() >= image_.width() && target.height() >= image_.height();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !enlarging);
    painter.drawImage(target, image_);
}

PictureView::PictureView(QWidget* parent) : QScrollArea(parent), canvas_(new PictureCanvas(this))
{
    setObjectName(QStringLiteral("picview_scrollbox"));
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(canvas_);
    Layout();
}

void PictureView::ShowPicture(const PixelImage& image)
{
    // The pixels are copied: the QImage owns them beyond the page builder's life.
    QImage shown(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                 int(std::size_t(image.width) * sizeof(Rgb)), QImage::Format_RGB32);
    canvas_->SetImage(shown.copy());
    Layout();
}

void PictureView::Clear()
{
    canvas_->SetImage(QImage());
    Layout();
}

void PictureView::SetStretch(bool stretch, bool proportional)
{
    stretch_ = stretch;
    canvas_->SetStretch(stretch, proportional);
    Layout();
}

void PictureView::Layout()
{
    // Stretched, the canvas fills the box; otherwise it has the picture's own
    // size and the box scrolls when that is larger.
    setWidgetResizable(stretch_);
    if (!stretch_) canvas_->resize(canvas_->Image().isNull() ? QSize(0, 0) : canvas_->Image().size());
}

}  // namespace lumenprobe::ui
