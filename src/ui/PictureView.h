// The Pic view page's picture: a drawn PixelImage shown at its own size in
// the scroll box, or stretched to fill it, keeping its proportions or not.
#pragma once

#include <QImage>
#include <QScrollArea>
#include <QWidget>

#include "screen/PixelImage.h"

namespace lumenprobe::ui {

class PictureCanvas : public QWidget {
public:
    explicit PictureCanvas(QWidget* parent = nullptr);
    void SetImage(QImage image);
    const QImage& Image() const { return image_; }
    void SetStretch(bool stretch, bool proportional);
    // Where the picture is drawn inside the canvas.
    QRect TargetRect() const;
    QSize sizeHint() const override { return image_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    bool stretch_ = true;
    bool proportional_ = true;
};

class PictureView : public QScrollArea {
public:
    explicit PictureView(QWidget* parent = nullptr);
    void ShowPicture(const PixelImage& image);
    void Clear();
    bool HasPicture() const { return !canvas_->Image().isNull(); }
    void SetStretch(bool stretch, bool proportional);
    PictureCanvas* Canvas() const { return canvas_; }

private:
    void Layout();
    PictureCanvas* canvas_;
    bool stretch_ = true;
};

}  // namespace lumenprobe::ui
