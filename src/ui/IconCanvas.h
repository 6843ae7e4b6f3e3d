// Drawing on a square icon in a 16-unit grid, whatever its pixel size, with a
// 3 x 5 pixel font for the short labels that tell similar icons apart.
// Rectangles and label pixels snap to whole device pixels so 16- and 32-pixel
// icons stay crisp; lines and curves are antialiased.
#pragma once

#include <functional>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QString>

namespace lumenprobe::ui {

class IconCanvas {
public:
    explicit IconCanvas(QImage& image);

    // A transparent square icon of that many pixels, drawn on a 16-unit grid.
    // Sizes that are not a multiple of 16 would give label pixels of uneven
    // widths; they are drawn at twice the size and scaled down evenly.
    static QImage Draw(int pixels, const std::function<void(IconCanvas&)>& draw);

    double Scale() const { return scale_; }
    QPainter& Painter() { return painter_; }

    void Fill(double x, double y, double w, double h, QColor colour);
    // A one-unit frame inside the rectangle.
    void Frame(double x, double y, double w, double h, QColor colour);
    void Line(double x1, double y1, double x2, double y2, QColor colour, double width = 1.0);
    void Polyline(const QPolygonF& points, QColor colour, double width = 1.0);
    void Polygon(const QPolygonF& points, QColor fill, QColor outline);
    void Ellipse(double x, double y, double w, double h, QColor fill, QColor outline);
    void RoundedBox(double x, double y, double w, double h, double radius, QColor fill, QColor outline);

    // Label text in the pixel font (upper case, digits and a few signs).
    static int TextWidth(const QString& text);
    void Text(double x, double y, const QString& text, QColor colour);
    // Centred in the box horizontally, top at y.
    void TextCentred(double x, double y, double w, const QString& text, QColor colour);
    // Text with a one-unit outline of the halo colour, for labels over pictures.
    void TextWithHalo(double x, double y, const QString& text, QColor colour, QColor halo);

private:
    QRect Snap(double x, double y, double w, double h) const;
    void Glyph(double x, double y, QChar c, QColor colour);

    QPainter painter_;
    double scale_;
};

}  // namespace lumenprobe::ui
