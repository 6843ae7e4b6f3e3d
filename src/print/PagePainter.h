// Paints the pages of a printout with QPainter: the same pages for the
// preview dialog, the printer and PDF files. The layout itself (sizes, page
// order, bands of lines) is the core's; this adds the measuring of text in
// the chosen font and the drawing.
//
// Text needs a QGuiApplication (fonts); images and strips need none.
#pragma once

#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <vector>

#include "views/PrintJob.h"

class QPainter;

namespace lumenprobe {

class PagePainter {
public:
    // paperMm: the paper size in millimetres as printed (orientation already
    // applied); dpi: the resolution of the device the pages are painted on,
    // whose origin is the paper's top-left corner.
    PagePainter(PrintContent content, PrintSettings settings, QSizeF paperMm, double dpi);

    // Lays the pages out once: at most settings.maxPages, 1 without "Preview
    // all pages". An empty picture has no pages; empty text or strips one
    // blank page.
    int PageCount();
    // Paints page `index` (0-based); a painter on a page of the paper size at
    // dpi. withLabel: the preview's "page N" mark when there is more than one
    // page across or down.
    void PaintPage(int index, QPainter& painter, bool withLabel);

    QString SizeStatus() const;     // "Page size: %.1f x %.1f cm (%d pages)"
    QString ContentStatus() const;  // "Image: %d x %d pixels" or "Width: %d pixels"
    const PrintSettings& Settings() const { return settings_; }

    // Device units of a length in centimetres.
    double ToDevice(double cm) const { return cm / 2.54 * dpi_; }

private:
    void Layout();
    QRectF DeviceRect(const PrintRect& rect) const;
    QFont TextFont(int pixelSize) const;
    void PaintImage(QPainter& painter, PageCell cell);
    void PaintStrips(QPainter& painter, PageCell cell);
    void PaintText(QPainter& painter, PageCell cell);
    void PaintLabel(QPainter& painter, int index);

    PrintContent content_;
    PrintSettings settings_;
    PrintGeometry geometry_;
    double dpi_;

    bool laidOut_ = false;
    int pageCount_ = 0;
    int bands_ = 1;                          // pages down the layout
    std::vector<std::size_t> stripBands_;    // first strip of each band
    TextLayout text_;
    QFont font_;                             // text, at its printed size
    double rowHeight_ = 0;                   // text, device units
    QImage picture_;                         // image, scaled up by a whole factor
};

}  // namespace lumenprobe
