/*
 * Fills a read-only rich-text edit with a listing whose characters each carry an attribute byte.
 * RenderRichText builds each byte's character format once, inserts the lines as runs of equal
 * bytes inside one edit block, and moves an optional progress bar along as it goes, then restores
 * the bar's visibility. The window colours come from the application palette, not the widget's
 * own, so a listing background set on the widget never feeds back into them.
 */
#include "ui/TextView.h"

#include <QApplication>
#include <QLayout>
#include <QProgressBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <array>
#include <optional>

namespace lumenprobe::ui {

namespace {

// A QColor built from a QRgb ignores the alpha part, so every colour is drawn opaque.
QColor ToQColor(Rgb colour) { return QColor(QRgb(colour)); }

QTextCharFormat CharFormat(const TextFormat& format)
{
    QTextCharFormat f;
    f.setForeground(ToQColor(format.text));
    f.setBackground(ToQColor(format.background));
    f.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(format.italic);
    f.setFontUnderline(format.underline);
    return f;
}

}  // namespace

TextView::TextView(QWidget* parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("RichEdit"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QColor TextView::WindowTextColour() const { return QApplication::palette(this).color(QPalette::Text); }
QColor TextView::WindowColour() const { return QApplication::palette(this).color(QPalette::Base); }

void TextView::SetBackground(const QColor& colour)
{
    QPalette p = palette();
    // Skips setPalette when Base already has the colour.
    if (p.color(QPalette::Base) == colour) return;
    p.setColor(QPalette::Base, colour);
    setPalette(p);
}

void TextView::ClearToWindowColours()
{
    clear();
    SetBackground(WindowColour());
    setCurrentCharFormat(QTextCharFormat());
}

void TextView::RenderRichText(const std::vector<std::string>& lines, const std::vector<std::string>& attributes,
                              ColourMode mode, QProgressBar* progressBar)
{
    setUpdatesEnabled(false);
    const Rgb windowText = WindowTextColour().rgb(), window = WindowColour().rgb();
    // The background is set before the length check, so lists of unequal length still leave an
    // empty control in the listing's background, not the window's.
    SetBackground(ToQColor(ListingBackground(mode, window)));
    clear();
    if (lines.size() != attributes.size()) {
        setUpdatesEnabled(true);
        return;
    }

    // Remembered so that afterwards the bar is hidden again only if it was hidden before.
    const bool barWasVisible = progressBar && progressBar->isVisible();
    if (progressBar) {
        progressBar->setRange(0, int(lines.size()));
        progressBar->setValue(0);
        progressBar->show();
        // The fill holds the event loop: the bar takes its place now, so
        // its own repaints on each step land where it is seen.
        if (QWidget* holder = progressBar->parentWidget(); holder && holder->layout()) holder->layout()->activate();
    }

    // A listing uses few distinct bytes; each format is made once.
    std::array<std::optional<QTextCharFormat>, 256> formats;
    auto formatOf = [&](std::uint8_t attribute) -> const QTextCharFormat& {
        auto& f = formats[attribute];
        // A byte's format is built on its first use and reused for every later run with that byte.
        if (!f) f = CharFormat(AttributeFormat(attribute, mode, windowText, window));
        return *f;
    };

    // One edit block: the document is laid out once, at its end.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    bool firstShown = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string& attribute = attributes[i];
        // A skipped line inserts no block, so it leaves no empty line behind and does not move the
        // bar.
        if (attribute.size() != line.size()) continue;
        // The first shown line goes into the document's existing empty block and each later one
        // opens a new block, so no empty line ends the document.
        if (!firstShown) cursor.insertBlock();
        firstShown = false;
        for (std::size_t start = 0; start < line.size();) {
            // A run grows while the bytes match its first one: attributes "aabbb" under "HELLO"
            // give the runs "HE" and "LLO".
            std::size_t end = start + 1;
            while (end < line.size() && attribute[end] == attribute[start]) ++end;
            cursor.insertText(QString::fromLatin1(line.data() + start, qsizetype(end - start)),
                              formatOf(std::uint8_t(attribute[start])));
            start = end;
        }
        if (progressBar) progressBar->setValue(int(i + 1));
    }
    cursor.endEditBlock();

    if (progressBar) {
        progressBar->setVisible(barWasVisible);
        progressBar->setValue(0);
    }
    moveCursor(QTextCursor::Start);
    setUpdatesEnabled(true);
}

}  // namespace lumenprobe::ui
