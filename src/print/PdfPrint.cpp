/*
 * PrintToPdf maps the paper name to a page size and makes sure a graphical application exists. It
 * sets up a 600 dpi PDF writer with no margins and lets PagePainter paint each page.
 * GuiForPrinting is declared before the writer and painter, so any application it makes is
 * destroyed after them.
 */
#include "print/PdfPrint.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdlib>
#include <memory>

#include "print/PagePainter.h"

namespace lumenprobe {

namespace {

// A QGuiApplication for the length of one print when the program has no
// application object (the command-line tool): fonts need one.
class GuiForPrinting {
public:
    GuiForPrinting()
    {
        if (QCoreApplication::instance()) return;
        const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
        // The last argument 0 leaves a QT_QPA_PLATFORM that is already set unchanged.
        if (!display) setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    // False when the program already has a QCoreApplication that is not a QGuiApplication, since
    // that one cannot be replaced.
    bool Usable() const { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

private:
    // The argument count and vector are members because QGuiApplication keeps references to them
    // for as long as it exists.
    int argc_ = 1;
    char name_[16] = "lumenprobe";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

bool Fail(QString* error, const QString& message)
{
    if (error) *error = message;
    return false;
}

}  // namespace

bool PrintToPdf(const PrintContent& content, const PrintSettings& settings, const QString& path, QString* error,
                const QString& paper)
{
    QPageSize::PageSizeId size;
    if (paper.compare("A4", Qt::CaseInsensitive) == 0)
        size = QPageSize::A4;
    else if (paper.compare("Letter", Qt::CaseInsensitive) == 0)
        size = QPageSize::Letter;
    else
        return Fail(error, "Unknown paper \"" + paper + "\"!");
    // An empty picture is refused before any application or file is made; empty text or strips
    // still print one blank page.
    if (content.mode == PrintMode::Image && content.image.empty()) return Fail(error, "Nothing to print!");

    GuiForPrinting gui;
    if (!gui.Usable()) return Fail(error, "Printing needs a graphical application object!");

    QPdfWriter writer(path);
    writer.setCreator("Lumenprobe");
    writer.setResolution(600);
    const QPageLayout layout(QPageSize(size), settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(0, 0, 0, 0));
    writer.setPageLayout(layout);

    // With zero margins, the full rectangle is the paper size with the orientation applied. The
    // writer's resolution makes PagePainter's device units match the PDF's.
    PagePainter pages(content, settings, layout.fullRect(QPageLayout::Millimeter).size(), writer.resolution());
    const int count = pages.PageCount();
    QPainter painter;
    if (!painter.begin(&writer)) return Fail(error, "Cannot write \"" + path + "\"!");
    for (int i = 0; i < count; ++i) {
        // A new page comes between pages, never before the first.
        if (i > 0) writer.newPage();
        pages.PaintPage(i, painter, false);
    }
    painter.end();
    return true;
}

}  // namespace lumenprobe
