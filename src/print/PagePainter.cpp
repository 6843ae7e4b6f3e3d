/*
 * Lays out and paints printout pages. Layout runs once, on the first PageCount or PaintPage, and
 * fills the state that painting reads. For an image that is the scaled picture; for strips, the
 * first strip of each band; for text, the font, row height and bands of rows. The constructor has
 * already bounded the settings against the paper. PaintPage turns an index into a column and band.
 * It draws that band's content shifted left by the column times the printable width, clipped to
 * the printable area, so a wide printout is split across pages side by side.
 */
#include "print/PagePainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumenprobe {

namespace {

// Pictures are scaled up by a whole factor before they go to the device, so
// viewers and printers that smooth scaled images still show sharp Spectrum
// pixels; the cap keeps the copy small.
constexpr long long kMaxScaledPixels = 4'000'000;
constexpr int kMaxScaleFactor = 8;

QImage ToQImage(const PixelImage& image)
{
    if (image.empty()) return {};
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(out.scanLine(y), image.row(y), std::size_t(image.width) * sizeof(Rgb));
    return out;
}

// The whole factor for a picture of w x h shown at about targetW x targetH
// device units.
int ScaleFactor(int w, int h, double targetW, double targetH)
{
    if (w <= 0 || h <= 0) return 1;
    int factor = int(std::clamp(std::floor(std::min(targetW / w, targetH / h)), 1.0, double(kMaxScaleFactor)));
    while (factor > 1 && (long long)w * factor * h * factor > kMaxScaledPixels) --factor;
    return factor;
}

QImage ScaledUp(const QImage& image, int factor)
{
    // QImage is implicitly shared, so returning the image unchanged copies no pixels.
    if (factor <= 1 || image.isNull()) return image;
    // Nearest-neighbour scaling turns each pixel into a factor x factor square of one colour.
    return image.scaled(image.width() * factor, image.height() * factor, Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
}

}  // namespace

PagePainter::PagePainter(PrintContent content, PrintSettings settings, QSizeF paperMm, double dpi)
    : content_(std::move(content)), dpi_(std::isfinite(dpi) && dpi > 1 ? dpi : 72.0)
{
    // The paper arrives in millimetres; the print core works in centimetres.
    const PrintPaper paper = BoundedPaper({paperMm.width() / 10.0, paperMm.height() / 10.0});
    double aspect = 0;
    // The aspect is height over width, and only for a non-empty picture, which also keeps the
    // width from being zero; otherwise it stays 0.
    if (content_.mode == PrintMode::Image && !content_.image.empty())
        aspect = double(content_.image.height) / double(content_.image.width);
    settings_ = BoundedSettings(settings, paper, content_.mode, aspect);
    geometry_ = GeometryOf(settings_, paper);
}

QRectF PagePainter::DeviceRect(const PrintRect& rect) const
{
    return QRectF(ToDevice(rect.left), ToDevice(rect.top), ToDevice(rect.width), ToDevice(rect.height));
}

QFont PagePainter::TextFont(int pixelSize) const
{
    QFont font(QString::fromStdString(content_.fontName));
    // Fitting to the widest line can floor the size to 0, so it is kept at least 1.
    font.setPixelSize(std::max(pixelSize, 1));
    // Unhinted outlines scale with the size, so what is measured here is what
    // any device draws.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void PagePainter::Layout()
{
    // Content and settings do not change after construction, so the first layout stays valid for
    // every later call.
    if (laidOut_) return;
    laidOut_ = true;
    const int across = settings_.pagesAcross;
    const double printoutWidth = ToDevice(geometry_.printout.width);
    // Each band runs from the printout's top to the bottom of the printable area.
    const double bandHeight = ToDevice(geometry_.printable.bottom() - geometry_.printout.top);
    long long pages = 0;

    switch (content_.mode) {
    case PrintMode::Image: {
        bands_ = settings_.pagesDown;
        if (!content_.image.empty()) {
            pages = (long long)across * bands_;
            const QRectF target = DeviceRect(geometry_.printout);
            picture_ = ScaledUp(ToQImage(content_.image),
                                ScaleFactor(content_.image.width, content_.image.height, target.width(),
                                            target.height()));
        }
        break;
    }
    case PrintMode::Strips: {
        // A strip is 256 pixels wide and 8 high, so its printed height keeps that ratio. A
        // printout 2000 units wide gives strips 62.5 high.
        const double stripHeight = printoutWidth * 8.0 / 256.0;
        stripBands_ = PaginateStrips(content_.strips.size(), stripHeight, bandHeight);
        // At least one band even with no strips, so empty strips still give one blank page.
        bands_ = std::max<int>(1, int(std::min<std::size_t>(stripBands_.size(), kMaxPrintPages)));
        pages = (long long)across * bands_;
        break;
    }
    case PrintMode::Text: {
        // Millimetres to pixels: 4 mm at 600 dpi is 4 / 25.4 * 600 = 94.5, rounded to 94.
        int pixels = int(std::lround(settings_.fontHeightMm / 25.4 * dpi_));
        if (content_.fitWidestLine && !content_.lines.empty()) {
            const QFontMetricsF metrics(TextFont(pixels));
            double widest = 0;
            for (const std::string& line : content_.lines)
                widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(line) + "XX"));
            // The size shrinks in proportion. With 94 pixels, a widest line of 3000 and a width of
            // 2000, floor(94 * 2000 / 3000) = 62.
            if (widest > printoutWidth) pixels = int(std::floor(pixels * printoutWidth / widest));
        }
        font_ = TextFont(pixels);
        const QFontMetricsF metrics(font_);
        rowHeight_ = metrics.height();
        // Measured as Latin-1, the same conversion PaintText draws with, so each byte is one
        // character.
        const auto measure = [&metrics](std::string_view text) {
            return metrics.horizontalAdvance(QString::fromLatin1(text.data(), qsizetype(text.size())));
        };
        text_ = LayoutText(content_.lines, printoutWidth, rowHeight_, bandHeight, measure);
        bands_ = std::max<int>(1, int(std::min<std::size_t>(text_.bandStarts.size(), kMaxPrintPages)));
        pages = (long long)across * bands_;
        break;
    }
    }
    pageCount_ = LimitedPageCount(pages, settings_);
}

int PagePainter::PageCount()
{
    Layout();
    return pageCount_;
}

void PagePainter::PaintPage(int index, QPainter& painter, bool withLabel)
{
    Layout();
    // An index outside the laid-out pages draws nothing, so an empty picture's zero pages paint
    // nothing.
    if (index < 0 || index >= pageCount_) return;
    const PageCell cell = PageCellOf(index, settings_.pagesAcross, bands_, settings_.rowByRow);
    painter.save();
    // Clipping to the printable area keeps the parts of the printout outside this page's slice out
    // of the margins. save and restore confine the clip and render hints to this page.
    painter.setClipRect(DeviceRect(geometry_.printable), Qt::IntersectClip);
    switch (content_.mode) {
    case PrintMode::Image: PaintImage(painter, cell); break;
    case PrintMode::Strips: PaintStrips(painter, cell); break;
    case PrintMode::Text: PaintText(painter, cell); break;
    }
    painter.restore();
    if (withLabel && (settings_.pagesAcross > 1 || settings_.pagesDown > 1)) {
        painter.save();
        PaintLabel(painter, index);
        painter.restore();
    }
}

void PagePainter::PaintImage(QPainter& painter, PageCell cell)
{
    if (picture_.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The whole picture is drawn at the printout's place for this cell; the clip leaves only this
    // page's part.
    painter.drawImage(DeviceRect(PrintoutOnPage(geometry_, cell)), picture_);
}

void PagePainter::PaintStrips(QPainter& painter, PageCell cell)
{
    const auto band = std::size_t(cell.row);
    // A band with no strips, such as the blank page of empty strips, draws nothing.
    if (band >= stripBands_.size()) return;
    const std::size_t first = stripBands_[band];
    // A band ends where the next one starts; the last band ends at the strip count.
    const std::size_t end = band + 1 < stripBands_.size() ? stripBands_[band + 1] : content_.strips.size();
    // The band goes out as one picture: one image per page rather than one
    // per row, and rows meet without seams.
    QImage strip(256, int(end - first) * 8, QImage::Format_RGB32);
    // The white fill covers rows shorter than 8 lines or narrower than 256 pixels.
    strip.fill(Qt::white);
    for (std::size_t i = first; i < end; ++i) {
        const PixelImage& row = content_.strips[i];
        for (int y = 0; y < 8 && y < row.height; ++y)
            std::memcpy(strip.scanLine(int(i - first) * 8 + y), row.row(y),
                        std::size_t(std::min(row.width, 256)) * sizeof(Rgb));
    }
    PrintRect slice = geometry_.printout;
    // Moving left by the column times the printable width makes column c show the c-th slice of
    // the printout.
    slice.left -= cell.column * geometry_.printable.width;
    QRectF target = DeviceRect(slice);
    // The height follows the width at the band's ratio. Ten strips are 80 pixels high; at a width
    // of 2000 that is 625 units.
    target.setHeight(target.width() * strip.height() / 256.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, ScaledUp(strip, ScaleFactor(strip.width(), strip.height(), target.width(),
                                                          target.height())));
}

void PagePainter::PaintText(QPainter& painter, PageCell cell)
{
    const auto [first, end] = text_.BandRows(std::size_t(cell.row));
    painter.setFont(font_);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font_);
    // Text uses the same column shift as strips, so a page to the right shows the continuation of
    // long rows.
    const double left = ToDevice(geometry_.printout.left - cell.column * geometry_.printable.width);
    double y = ToDevice(geometry_.printout.top);
    for (std::size_t i = first; i < end; ++i, y += rowHeight_)
        painter.drawText(QPointF(left, y + metrics.ascent()), QString::fromLatin1(text_.rows[i]));
}

void PagePainter::PaintLabel(QPainter& painter, int index)
{
    const QRectF page(0, 0, ToDevice(geometry_.paper.widthCm), ToDevice(geometry_.paper.heightCm));
    QFont font("Arial");
    // The mark is a tenth of the page's width plus height. A4 at 600 dpi is 4960.6 + 7015.7, which
    // gives 1197 pixels.
    font.setPixelSize(std::max(1, int((page.width() + page.height()) / 10)));
    painter.setFont(font);
    painter.setPen(QColor(160, 160, 164));  // medium grey
    painter.drawText(page, Qt::AlignCenter, QStringLiteral("page %1").arg(index + 1));
}

QString PagePainter::SizeStatus() const
{
    // This does not run Layout, so the count is 0 until PageCount or PaintPage has been called.
    return QString::asprintf("Page size: %.1f x %.1f cm (%d pages)", geometry_.paper.widthCm,
                             geometry_.paper.heightCm, pageCount_);
}

QString PagePainter::ContentStatus() const
{
    if (content_.mode == PrintMode::Image)
        return QString::asprintf("Image: %d x %d pixels", content_.image.width, content_.image.height);
    // The width is known only after Layout; before that a fixed text stands in.
    if (!laidOut_) return QStringLiteral("Width: not yet explorerd");
    return QString::asprintf("Width: %d pixels", int(std::lround(ToDevice(geometry_.printout.width))));
}

}  // namespace lumenprobe
