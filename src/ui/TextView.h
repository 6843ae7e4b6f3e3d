// The "Text view" page's control: a read-only rich-text edit that shows the
// lines the page builder gives, each character coloured by its attribute
// byte, and the progress bar under it that a long listing fills.
#pragma once

#include <QTextEdit>

#include <string>
#include <vector>

#include "basic/Listing.h"

class QProgressBar;

namespace lumenprobe::ui {

class TextView : public QTextEdit {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent);

    // Replaces the content with `lines` (Latin-1), cut into runs of equal
    // attribute bytes, each drawn in the format its byte has in `mode`. A
    // line whose attribute string is not of its length is left out; both
    // lists must be of one length, else the control stays empty. The bar,
    // when given, follows the lines while they are filled in.
    void RenderRichText(const std::vector<std::string>& lines, const std::vector<std::string>& attributes,
                        ColourMode mode, QProgressBar* progressBar);
    // Empty, in the window's own colours.
    void ClearToWindowColours();

private:
    // The window's colours, which listings without Spectrum colours use.
    QColor WindowTextColour() const;
    QColor WindowColour() const;
    void SetBackground(const QColor& colour);
};

}  // namespace lumenprobe::ui
