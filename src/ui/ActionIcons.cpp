/*
 * Draws the picture of each main-window action on an IconCanvas and collects several sizes into
 * one QIcon. Small helpers such as Page, Label, Arrow, ListingLines and StretchArrows are shared
 * between pictures. kIcons pairs each ActionId with a drawing function. DrawActionIcon finds the
 * id and runs its function on a canvas of the requested pixel size, and ActionIcon does this at
 * 16, 24 and 32 pixels. The drawing code uses coordinates from 0 to 16 at every size.
 */
#include "ui/ActionIcons.h"

#include <cmath>

#include "ui/IconCanvas.h"

namespace lumenprobe::ui {

namespace {

const QColor kInk(45, 45, 45);
const QColor kWhite(255, 255, 255);
const QColor kBlue(31, 95, 191);
const QColor kGreen(30, 140, 70);
const QColor kRed(200, 50, 40);
const QColor kGrey(120, 120, 120);
const QColor kPaper(250, 250, 250);

// A paper sheet with a grey outline, used as the base of the document-like pictures.
void Page(IconCanvas& c, double x, double y, double w, double h)
{
    c.Fill(x, y, w, h, kPaper);
    c.Frame(x, y, w, h, kGrey);
}

void Label(IconCanvas& c, const char* text, QColor colour)
{
    // The badge fills the full width and is 11 units tall from y 2, with its text row at y 5. It
    // serves the text-only toggles such as the token sets, REM and HEX.
    c.RoundedBox(0, 2, 16, 11, 2.5, colour, colour.darker(140));
    c.TextCentred(0, 5, 16, QString::fromLatin1(text), kWhite);
}

void Arrow(IconCanvas& c, bool up, QColor colour)
{
    // A head pointing up or down, and its shaft on the other side.
    const double tip = up ? 2 : 14;
    c.Polygon(QPolygonF({{8, tip}, {14, 8}, {2, 8}}), colour, colour.darker(140));
    c.Fill(5.5, up ? 8 : 3, 5, 5, colour);
}

void Open(IconCanvas& c)
{
    const QColor folder(232, 184, 60);
    // The back of the folder with its tab is drawn first and darker, so the front flap drawn next
    // covers its lower part.
    c.Polygon(QPolygonF({{1, 3}, {6, 3}, {7.5, 4.5}, {14, 4.5}, {14, 13}, {1, 13}}), folder.darker(115),
              folder.darker(150));
    c.Polygon(QPolygonF({{3, 7}, {15.5, 7}, {13.5, 13}, {1, 13}}), folder, folder.darker(150));
}

void SaveScreen(IconCanvas& c)
{
    c.RoundedBox(1, 1, 14, 14, 1, kBlue, kBlue.darker(150));
    c.Fill(4, 1, 8, 5, QColor(210, 210, 215));
    c.Fill(9, 2, 2, 3, kInk);
    c.Fill(3, 8, 10, 6, kWhite);
    const QColor stripes[4] = {QColor(230, 0, 0), QColor(250, 220, 0), QColor(0, 200, 0), QColor(0, 200, 220)};
    // The four slanted lines, 1.6 units apart, repeat the colours of the stripes in the about
    // picture.
    for (int i = 0; i < 4; ++i) c.Line(5 + 1.6 * i, 13.5, 7.5 + 1.6 * i, 9, stripes[i], 1.3);
}

void FileWindow(IconCanvas& c)
{
    Page(c, 1, 1, 14, 14);
    c.Fill(2, 2, 12, 3, kBlue);
    for (double y : {6.5, 9.0, 11.5}) {
        c.Fill(3, y, 2, 1.5, kGreen);
        c.Fill(6, y, 7, 1.5, kGrey);
    }
}

void Printer(IconCanvas& c)
{
    Page(c, 4, 1, 8, 6);
    c.RoundedBox(1, 6, 14, 6, 1, QColor(150, 150, 155), kInk);
    Page(c, 4, 10, 8, 5);
    c.Fill(12, 8, 1.5, 1.5, kGreen);
}

void Exit(IconCanvas& c)
{
    c.Fill(2, 1, 8, 14, QColor(160, 110, 60));
    c.Frame(2, 1, 8, 14, QColor(100, 60, 30));
    c.Fill(7.5, 8, 1, 1, kWhite);
    c.Polygon(QPolygonF({{15, 8}, {11, 4.5}, {11, 11.5}}), kRed, kRed.darker(140));
    c.Fill(8.5, 7, 3, 2, kRed);
}

void Send(IconCanvas& c, const char* letter)
{
    // The monitor and arrow are the same for all three send actions; only the letter tells them
    // apart.
    c.Fill(0, 1, 9, 8, QColor(48, 48, 48));
    c.Fill(1, 2, 7, 6, QColor(240, 240, 240));
    c.Polygon(QPolygonF({{15.5, 11}, {11, 7}, {11, 15}}), kGreen, kGreen.darker(140));
    c.Fill(6, 10, 5, 2, kGreen);
    c.Text(2, 10, QString::fromLatin1(letter), kInk);
}

void Font(IconCanvas& c)
{
    // The outline of the letter A: the inner points cut the hole under its apex, and the crossbar
    // is filled separately on the next line.
    c.Polygon(QPolygonF({{1.5, 14}, {6, 1.5}, {8, 1.5}, {12.5, 14}, {10, 14}, {7, 5}, {4, 14}}), kInk, QColor());
    c.Fill(4.5, 9, 5, 1.5, kInk);
    c.Text(12, 10, "A", kBlue);
}

void CopyPages(IconCanvas& c, const char* text)
{
    Page(c, 1, 1, 9, 11);
    Page(c, 6, 4, 9, 11);
    // An empty text draws three grey lines in place of letters. This is how the copy-text picture
    // differs from the copy-hex one, which shows "01".
    if (*text) {
        c.Text(6.5, 7, QString::fromLatin1(text), kBlue);
    } else {
        for (double y : {7.0, 9.0, 11.0}) c.Fill(8, y, 5, 1, kGrey);
    }
}

// Draws four rows 3 units apart from y 3, each a red line number and a blue statement. The
// statement starts indents[i] further right and shrinks by the same amount, so every row ends at x
// 13.5.
void ListingLines(IconCanvas& c, const double indents[4])
{
    Page(c, 1, 1, 14, 14);
    for (int i = 0; i < 4; ++i) {
        c.Fill(2.5, 3 + 3 * i, 2, 1.5, kRed);
        c.Fill(5.5 + indents[i], 3 + 3 * i, 8 - indents[i], 1.5, kBlue);
    }
}

void Structured(IconCanvas& c)
{
    const double indents[4] = {0, 2, 2, 0};
    ListingLines(c, indents);
}

void Indentation(IconCanvas& c)
{
    // Structured uses 0,2,2,0 and this picture uses 0,2,4,2, so it shows one more level of
    // nesting.
    const double indents[4] = {0, 2, 4, 2};
    ListingLines(c, indents);
}

void Grid(IconCanvas& c)
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            c.Fill(x * 4, y * 4, 4, 4, (x + y) % 2 ? QColor(252, 252, 252) : QColor(200, 200, 200));
    c.Frame(0, 0, 16, 16, kInk);
}

void Colours(IconCanvas& c)
{
    c.Fill(1, 1, 7, 7, QColor(220, 0, 0));
    c.Fill(8, 1, 7, 7, QColor(0, 200, 0));
    c.Fill(1, 8, 7, 7, QColor(0, 0, 200));
    c.Fill(8, 8, 7, 7, QColor(230, 210, 0));
    c.Frame(0, 0, 16, 16, kInk);
}

void TextColours(IconCanvas& c)
{
    Page(c, 1, 1, 14, 14);
    c.Text(2.5, 3, "A", QColor(220, 0, 0));
    c.Text(6.5, 3, "B", QColor(0, 160, 0));
    c.Text(10.5, 3, "C", QColor(0, 0, 200));
    c.Fill(2.5, 10, 4, 3, QColor(220, 180, 0));
    c.Fill(7, 10, 6, 3, QColor(0, 160, 200));
}

void Syntax(IconCanvas& c)
{
    Page(c, 1, 1, 14, 14);
    const QColor colours[4] = {QColor(160, 0, 160), kBlue, QColor(0, 140, 0), kRed};
    const double widths[4] = {4, 7, 5, 8};
    for (int i = 0; i < 4; ++i) {
        c.Fill(3, 3 + 3 * i, widths[i], 1.5, colours[i]);
        c.Fill(4 + widths[i], 3 + 3 * i, 2, 1.5, kGrey);
    }
}

void Blinking(IconCanvas& c)
{
    // One cell in both flash phases: ink and paper swapped.
    c.Fill(0, 0, 8, 16, QColor(0, 0, 190));
    c.Fill(8, 0, 8, 16, QColor(240, 240, 240));
    c.Text(2.5, 5.5, "A", QColor(240, 240, 240));
    c.Text(10.5, 5.5, "A", QColor(0, 0, 190));
    c.Frame(0, 0, 16, 16, kInk);
}

void StretchArrows(IconCanvas& c, QColor colour)
{
    // Triangles in the top-left and bottom-right corners, joined by a diagonal line; both stretch
    // pictures share this.
    c.Polygon(QPolygonF({{0.5, 0.5}, {5.5, 0.5}, {0.5, 5.5}}), colour, QColor());
    c.Polygon(QPolygonF({{15.5, 15.5}, {10.5, 15.5}, {15.5, 10.5}}), colour, QColor());
    c.Line(2, 2, 14, 14, colour, 1.3);
}

void StretchScreen(IconCanvas& c)
{
    c.Fill(3, 4, 10, 8, QColor(48, 48, 48));
    c.Fill(4, 5, 8, 6, QColor(240, 240, 240));
    StretchArrows(c, kBlue);
}

void StretchPicture(IconCanvas& c)
{
    c.Fill(3, 4, 10, 8, QColor(135, 189, 235));
    c.Polygon(QPolygonF({{3, 12}, {7, 7}, {13, 12}}), QColor(40, 140, 60), QColor());
    StretchArrows(c, kBlue);
}

void Proportional(IconCanvas& c)
{
    c.Fill(1, 4, 14, 8, QColor(135, 189, 235));
    c.Polygon(QPolygonF({{1, 12}, {6, 6.5}, {11, 12}}), QColor(40, 140, 60), QColor());
    c.Frame(1, 4, 14, 8, kInk);
    c.Line(1, 2, 15, 2, kRed, 1);
    c.Line(1, 14, 15, 14, kRed, 1);
}

void Columns(IconCanvas& c, bool more)
{
    for (int i = 0; i < 3; ++i) c.Fill(1 + i * 4, 1, 3, 10, QColor(120, 150, 200));
    c.Frame(0, 0, 13, 12, kGrey);
    const QColor sign = more ? kGreen : kRed;
    // A minus bar, crossed by a vertical bar into a plus when more is true. Both bars are centred
    // on (12.5, 13.5).
    c.Fill(9, 12.5, 7, 2, sign);
    if (more) c.Fill(11.5, 10, 2, 7, sign);
}

void Gear(IconCanvas& c)
{
    QPolygonF teeth;
    for (int i = 0; i < 16; ++i) {
        // Places sixteen points around the centre (8, 8), one every 22.5 degrees, alternating
        // between radius 7.2 and 5.2 to form eight teeth.
        const double a = i * 3.14159265 / 8;
        const double r = (i % 2) ? 5.2 : 7.2;
        teeth << QPointF(8 + r * std::cos(a), 8 + r * std::sin(a));
    }
    c.Polygon(teeth, QColor(130, 130, 140), kInk);
    // A paper-filled hole 5 units across, centred on (8, 8).
    c.Ellipse(5.5, 5.5, 5, 5, kPaper, kInk);
}

void ContextHelp(IconCanvas& c)
{
    c.Polygon(QPolygonF({{1, 1}, {1, 12}, {3.5, 9.5}, {5.5, 14}, {7, 13.3}, {5, 9}, {8.5, 9}}), kWhite, kInk);
    c.Text(11, 3, "?", kBlue);
    c.Text(11, 9, "?", kBlue);
}

void About(IconCanvas& c)
{
    c.Ellipse(0.5, 0.5, 15, 15, kBlue, kBlue.darker(140));
    c.Fill(7, 3, 2, 2, kWhite);
    c.Fill(7, 6.5, 2, 6.5, kWhite);
}

// The options picture is the same gear.
void Options(IconCanvas& c) { Gear(c); }

// Pairs an action with the function that draws its picture on the canvas.
struct IconEntry {
    ActionId id;
    void (*draw)(IconCanvas&);
};

// Lambdas without captures convert to plain function pointers, so pictures drawn from helpers with
// arguments can sit in the same table.
const IconEntry kIcons[] = {
    {ActionId::FileOpen, Open},
    {ActionId::FileSaveAsScreen, SaveScreen},
    {ActionId::ShowFile, FileWindow},
    {ActionId::PreviousBlock, [](IconCanvas& c) { Arrow(c, true, kGreen); }},
    {ActionId::NextBlock, [](IconCanvas& c) { Arrow(c, false, kGreen); }},
    {ActionId::Print, Printer},
    {ActionId::Exit, Exit},
    {ActionId::SendScreenToBrackenspinner, [](IconCanvas& c) { Send(c, "B"); }},
    {ActionId::SendScreenToFenwright, [](IconCanvas& c) { Send(c, "F"); }},
    {ActionId::SendScreenToQuillerbright, [](IconCanvas& c) { Send(c, "Q"); }},
    {ActionId::EditFont, Font},
    {ActionId::EditCopyText, [](IconCanvas& c) { CopyPages(c, ""); }},
    {ActionId::CopyHexDebugEdit, [](IconCanvas& c) { CopyPages(c, "01"); }},
    {ActionId::Token48, [](IconCanvas& c) { Label(c, "48", kBlue); }},
    {ActionId::Token128, [](IconCanvas& c) { Label(c, "128", kBlue); }},
    {ActionId::TokenBeta3, [](IconCanvas& c) { Label(c, "B3", QColor(120, 60, 160)); }},
    {ActionId::TokenBeta4, [](IconCanvas& c) { Label(c, "B4", QColor(120, 60, 160)); }},
    {ActionId::Rem, [](IconCanvas& c) { Label(c, "REM", kGreen); }},
    {ActionId::Line0, [](IconCanvas& c) { Label(c, "L0", kGreen); }},
    {ActionId::Structured, Structured},
    {ActionId::Indentation, Indentation},
    {ActionId::Grid, Grid},
    {ActionId::ScreensColours, Colours},
    {ActionId::TextEditColours, TextColours},
    {ActionId::TextEditSyntaxHighlight, Syntax},
    {ActionId::BASinListing, [](IconCanvas& c) { Label(c, "BAS", QColor(200, 120, 0)); }},
    {ActionId::Blinking, Blinking},
    {ActionId::ScreensStretch, StretchScreen},
    {ActionId::PicViewStretch, StretchPicture},
    {ActionId::PicViewProportional, Proportional},
    {ActionId::Hex, [](IconCanvas& c) { Label(c, "HEX", QColor(90, 90, 100)); }},
    {ActionId::HexEditLessColumns, [](IconCanvas& c) { Columns(c, false); }},
    {ActionId::HexEditMoreColumns, [](IconCanvas& c) { Columns(c, true); }},
    {ActionId::Options, Options},
    {ActionId::HelpContext, ContextHelp},
    {ActionId::About, About},
};

}  // namespace

QImage DrawActionIcon(ActionId id, int pixels)
{
    // Every entry whose id matches draws, in table order; an id with no entry draws nothing on the
    // canvas.
    return IconCanvas::Draw(pixels, [id](IconCanvas& canvas) {
        for (const IconEntry& e : kIcons)
            if (e.id == id) e.draw(canvas);
    });
}

QIcon ActionIcon(ActionId id)
{
    QIcon icon;
    // QIcon chooses among the three pixmaps according to the size a toolbar or menu asks for.
    for (int size : {16, 24, 32}) icon.addPixmap(QPixmap::fromImage(DrawActionIcon(id, size)));
    return icon;
}

}  // namespace lumenprobe::ui
