/*
 * Paints square icons on a 16-unit grid, scaling every coordinate by the image width over 16. Draw
 * makes the image and hands a canvas to the caller's function; that canvas's painter stays open
 * only while the function runs. Fill, Frame and the pixel-font text go through Snap to whole
 * device pixels, while lines, polygons, ellipses and rounded boxes are drawn antialiased at
 * fractional positions. Text is looked up glyph by glyph in a fixed table and drawn as one-unit
 * filled squares.
 */
#include "ui/IconCanvas.h"

#include <QPainterPath>

#include <cmath>

namespace lumenprobe::ui {

namespace {

struct PixelGlyph {
    char code;
    unsigned char rows[5];  // bit 2 is the leftmost of three pixels
};

// A 3 x 5 font: enough for two- and three-letter labels at 16 pixels.
constexpr PixelGlyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}},
    {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 7, 3}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
    {'$', {3, 6, 7, 3, 6}}, {'#', {5, 7, 5, 7, 5}}, {'?', {6, 1, 2, 0, 2}}, {'!', {2, 2, 2, 0, 2}},
    {'+', {0, 2, 7, 2, 0}}, {'-', {0, 0, 7, 0, 0}}, {'=', {0, 7, 0, 7, 0}}, {'/', {1, 1, 2, 4, 4}},
    {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}}, {'%', {5, 1, 2, 4, 5}}, {'<', {1, 2, 4, 2, 1}},
    {'>', {4, 2, 1, 2, 4}}, {'[', {3, 2, 2, 2, 3}}, {']', {6, 2, 2, 2, 6}}, {'\'', {2, 2, 0, 0, 0}},
    {'x', {0, 5, 2, 5, 0}}, {'^', {2, 7, 2, 2, 2}}, {'v', {2, 2, 2, 7, 2}}, {' ', {0, 0, 0, 0, 0}},
};

// A linear, case-sensitive search: a character missing from the table, or one outside Latin-1
// (toLatin1 gives 0 and no entry has that code), yields null.
const PixelGlyph* FindGlyph(QChar c)
{
    const char code = c.toLatin1();
    for (const PixelGlyph& g : kGlyphs)
        if (g.code == code) return &g;
    return nullptr;
}

}  // namespace

// A 16-pixel image gives scale 1 and a 32-pixel one gives scale 2.
IconCanvas::IconCanvas(QImage& image) : painter_(&image), scale_(image.width() / 16.0)
{
    painter_.setRenderHint(QPainter::Antialiasing, true);
}

QImage IconCanvas::Draw(int pixels, const std::function<void(IconCanvas&)>& draw)
{
    // Doubles until the size is a multiple of 16: 24 is drawn at 48 and 20 at 80, then smoothly
    // scaled back. Zero and negative sizes skip this.
    if (pixels % 16 != 0 && pixels > 0)
        return Draw(pixels * 2, draw).scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The canvas lives in its own scope so its painter ends before the image is returned.
        IconCanvas canvas(image);
        draw(canvas);
    }
    return image;
}

QRect IconCanvas::Snap(double x, double y, double w, double h) const
{
    // Both edges are rounded separately, so touching boxes share an edge with no gap. At scale 2,
    // x = 3.25 and w = 1 give x0 = 7 and x1 = 9, so the width is 2.
    const int x0 = int(std::lround(x * scale_)), y0 = int(std::lround(y * scale_));
    const int x1 = int(std::lround((x + w) * scale_)), y1 = int(std::lround((y + h) * scale_));
    // A box never shrinks below one device pixel, however small w or h is.
    return QRect(x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0));
}

void IconCanvas::Fill(double x, double y, double w, double h, QColor colour)
{
    painter_.fillRect(Snap(x, y, w, h), colour);
}

void IconCanvas::Frame(double x, double y, double w, double h, QColor colour)
{
    // The top and bottom rows span the full width; the sides fill only the h - 2 rows between
    // them, so the corners are not painted twice.
    Fill(x, y, w, 1, colour);
    Fill(x, y + h - 1, w, 1, colour);
    Fill(x, y + 1, 1, h - 2, colour);
    Fill(x + w - 1, y + 1, 1, h - 2, colour);
}

void IconCanvas::Line(double x1, double y1, double x2, double y2, QColor colour, double width)
{
    QPen pen(colour, width * scale_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter_.setPen(pen);
    painter_.drawLine(QPointF(x1 * scale_, y1 * scale_), QPointF(x2 * scale_, y2 * scale_));
}

void IconCanvas::Polyline(const QPolygonF& points, QColor colour, double width)
{
    QPolygonF scaled;
    for (const QPointF& p : points) scaled << p * scale_;
    painter_.setPen(QPen(colour, width * scale_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPolyline(scaled);
}

void IconCanvas::Polygon(const QPolygonF& points, QColor fill, QColor outline)
{
    QPolygonF scaled;
    for (const QPointF& p : points) scaled << p * scale_;
    // An invalid colour means no pen or no brush, and the pen is one unit wide.
    painter_.setPen(outline.isValid() ? QPen(outline, scale_) : QPen(Qt::NoPen));
    painter_.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter_.drawPolygon(scaled);
}

void IconCanvas::Ellipse(double x, double y, double w, double h, QColor fill, QColor outline)
{
    painter_.setPen(outline.isValid() ? QPen(outline, scale_) : QPen(Qt::NoPen));
    painter_.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter_.drawEllipse(QRectF(x * scale_, y * scale_, w * scale_, h * scale_));
}

void IconCanvas::RoundedBox(double x, double y, double w, double h, double radius, QColor fill, QColor outline)
{
    // The outline is drawn inside the box so a 16-unit box stays within the icon.
    const double inset = outline.isValid() ? 0.5 : 0.0;
    QPainterPath path;
    // With an outline, the path is shrunk by half a unit so the one-unit pen's outer edge lies on
    // the box edge.
    path.addRoundedRect(QRectF((x + inset) * scale_, (y + inset) * scale_, (w - 2 * inset) * scale_,
                               (h - 2 * inset) * scale_),
                        radius * scale_, radius * scale_);
    painter_.setPen(outline.isValid() ? QPen(outline, scale_) : QPen(Qt::NoPen));
    painter_.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter_.drawPath(path);
}

// Each glyph is 3 units wide plus a 1-unit gap, with no gap after the last: "AB" is 7.
int IconCanvas::TextWidth(const QString& text) { return text.isEmpty() ? 0 : int(text.size()) * 4 - 1; }

void IconCanvas::Glyph(double x, double y, QChar c, QColor colour)
{
    const PixelGlyph* g = FindGlyph(c);
    if (!g) return;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            if (g->rows[row] & (4 >> col)) Fill(x + col, y + row, 1, 1, colour);
}

void IconCanvas::Text(double x, double y, const QString& text, QColor colour)
{
    // Unknown characters draw nothing but still take their 4-unit step.
    for (int i = 0; i < text.size(); ++i) Glyph(x + 4 * i, y, text[i], colour);
}

void IconCanvas::TextCentred(double x, double y, double w, const QString& text, QColor colour)
{
    // Floors the spare room: "AB" in a 16-unit box starts 4 units in.
    Text(x + std::floor((w - TextWidth(text)) / 2.0), y, text, colour);
}

void IconCanvas::TextWithHalo(double x, double y, const QString& text, QColor colour, QColor halo)
{
    // Fills one unit beyond the text on every side; the height of 7 is the 5 glyph rows plus 2.
    Fill(x - 1, y - 1, TextWidth(text) + 2, 7, halo);
    Text(x, y, text, colour);
}

}  // namespace lumenprobe::ui
