// The print preview: the pages of a printout as they will print, with the
// paper, size and position, text and page settings beside them, a page
// selector under them and the page size and content size in the status bar.
#pragma once

#include <QDialog>
#include <QPrinter>
#include <QTimer>

#include <memory>

#include "views/PrintJob.h"

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QPrintPreviewWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace lumenprobe {
class PagePainter;
}

namespace lumenprobe::ui {

// Under the preview: the page shown and the buttons that move to another.
class TPageSelector : public QWidget {
public:
    explicit TPageSelector(QWidget* parent = nullptr);
    // Pages 1 to count; the selector is enabled only with more than one.
    void SetPages(int count, int current);
    int Current() const { return current_; }
    std::function<void(int page)> onSelect;

private:
    void Select(int page);
    QToolButton *first_, *previous_, *next_, *last_;
    QLabel* number_;
    int count_ = 0, current_ = 1;
};

class TPrintPreviewDialog : public QDialog {
public:
    // The printout and the settings to start from (the window keeps the
    // borders, text height and page limits between uses).
    TPrintPreviewDialog(PrintContent content, PrintSettings settings, QWidget* parent = nullptr);
    ~TPrintPreviewDialog() override;

    const PrintSettings& CurrentSettings() const { return settings_; }
    // Renders at once (tests, and the first showing); otherwise a change
    // waits 500 ms for the next.
    void RenderNow();
    int PageCount() const { return pageCount_; }
    QString SizeStatus() const;
    QString ContentStatus() const;
    TPageSelector* Selector() const { return selector_; }
    QTimer& RenderTimer() { return timer_; }
    // Paints every page onto the printer given (no page labels), as "Print ..." does.
    bool PrintTo(QPrinter& printer);

private:
    void BuildControls();
    void FillControls();
    void SettingChanged();
    void TakeControls();
    void EnableControls();
    void Align(int horizontal, int vertical);
    void PaintPreview(QPrinter* printer);
    void PrintClicked();
    void SetupClicked();
    QSizeF PaperMm() const;

    PrintContent content_;
    PrintSettings settings_;
    QPrinter printer_;
    QTimer timer_;
    bool filling_ = false;
    bool sizeChosen_ = false;  // the user gave a width or height
    bool rendering_ = false;
    int pageCount_ = 0;
    QString sizeStatus_, contentStatus_;

    QPrintPreviewWidget* preview_ = nullptr;
    TPageSelector* selector_ = nullptr;
    QStatusBar* status_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QLabel* contentLabel_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QRadioButton *portrait_ = nullptr, *landscape_ = nullptr;
    QDoubleSpinBox *borderLeft_ = nullptr, *borderRight_ = nullptr, *borderTop_ = nullptr, *borderBottom_ = nullptr;
    QDoubleSpinBox *positionLeft_ = nullptr, *positionTop_ = nullptr;
    QDoubleSpinBox *width_ = nullptr, *height_ = nullptr, *widthPercent_ = nullptr, *heightPercent_ = nullptr;
    QCheckBox *proportional_ = nullptr, *fitToPages_ = nullptr;
    QList<QToolButton*> alignButtons_;
    QFontComboBox* font_ = nullptr;
    QDoubleSpinBox* fontHeight_ = nullptr;
    QSpinBox *pagesAcross_ = nullptr, *pagesDown_ = nullptr;
    QRadioButton *rowByRow_ = nullptr, *columnByColumn_ = nullptr;
    QSpinBox* maxPages_ = nullptr;
    QCheckBox* previewAll_ = nullptr;
    QPushButton *printButton_ = nullptr, *setupButton_ = nullptr;
};

// Opens the preview for a printout; an image of no size opens nothing.
// Returns the settings as the user left them (for the window to keep).
PrintSettings RunPrintPreview(QWidget* parent, PrintContent content, PrintSettings settings);

}  // namespace lumenprobe::ui
