// The "Screen$" page's drawing area: a scroll box holding the paint box that
// shows the rendered screen at the zoom (or stretched to the box), and the
// vertical scroll bar that long listings use. What is drawn comes from the
// screen renderer; this widget only lays out, caches and paints.
#pragma once

#include <QImage>
#include <QWidget>

#include "screen/PixelImage.h"
#include "screen/ScreenBuffer.h"

class QScrollArea;
class QScrollBar;

namespace lumenprobe::ui {

class ScreenPaintBox;

class ScreenView : public QWidget {
    Q_OBJECT
public:
    explicit ScreenView(QWidget* parent);

    // Repaint level 4: sizes the paint box and the bitmap for the zoom.
    void Layout(int zoomPercent, bool stretch);
    // Draws the buffer into the bitmap; returns the renderer's flash mark.
    bool Render(const ScreenBuffer& buffer, bool grid, bool colours, int flashPhase);
    // Repaints the paint box from the bitmap.
    void Repaint();

    QScrollBar* ScrollBar() const { return scrollBar_; }
    QScrollArea* ScrollBox() const { return scrollBox_; }
    QWidget* PaintBox() const;
    const PixelImage& Bitmap() const { return bitmap_; }
    // The picture the paint box shows at its current size.
    QImage Shown() const;
    int Zoom() const { return zoom_; }
    bool Stretched() const { return stretch_; }

signals:
    // The scroll box changed size (the stretched view must be laid out again).
    void Resized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ScreenPaintBox;
    const QImage& Scaled(const QSize& box) const;

    QScrollArea* scrollBox_;
    ScreenPaintBox* paintBox_;
    QScrollBar* scrollBar_;
    PixelImage bitmap_{256, 192, 0xFFFFFFFF};
    int zoom_ = 100;
    bool stretch_ = false;
    // The bitmap resampled to the paint box, made again only when the bitmap
    // or the box size changes.
    mutable PixelImage scaled_;
    mutable QImage scaledImage_;
    mutable QSize scaledFor_;
    mutable bool scaledValid_ = false;
};

}  // namespace lumenprobe::ui
