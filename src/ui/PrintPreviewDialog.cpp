/*
 * Shows a print preview of a PrintContent with editable PrintSettings. PagePainter lays out and
 * paints the pages into a QPrintPreviewWidget, and controls for paper, size, font and page tiling
 * sit beside it. Each control change passes through SettingChanged: it reads the controls into
 * settings_, writes back what was taken, updates which controls are enabled and restarts a 500 ms
 * single-shot timer whose timeout renders. A render replaces settings_ with the bounded settings
 * the layout used and refills the fields. filling_ keeps programmatic updates from counting as
 * edits, and rendering_ keeps a render or print from starting inside another.
 */
#include "ui/PrintPreviewDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "print/PagePainter.h"
#include "ui/HelpLayer.h"

namespace lumenprobe::ui {

namespace {

// Quiet time after the last change before the preview repaints; each change restarts it, so a run
// of edits costs one render.
constexpr int kRenderDelayMs = 500;
// Help topic number handed to SetHelpContext.
constexpr int kPreviewHelpContext = 235;
// Shown when PrintTo reports failure; the dialog then stays open.
const char* const kPrinterError = "No printer or error on calling printer setup!";

// Spin box for lengths and percentages, with one decimal and steps of 0.1, from 0 up to maximum.
// The same helper serves the centimetre fields, the percent fields capped at 9999.9 and the font
// height capped at 100.
QDoubleSpinBox* LengthBox(QWidget* parent, const char* name, double maximum = 999.9)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setRange(0, maximum);
    return box;
}

}  // namespace

// Four tool buttons around a centred page number, each asking Select for a page counted from 1.
// SetPages(0, 1) at the end leaves the selector empty and disabled until a render reports pages.
TPageSelector::TPageSelector(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageSelector"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Each button is appended to the row as it is made, so the call order gives the left-to-right
    // order |< < number > >|.
    const auto button = [this, row](const char* text, const char* hint, const char* name) {
        auto* b = new QToolButton(this);
        b->setText(QLatin1String(text));
        b->setToolTip(QLatin1String(hint));
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    first_ = button("|<", "select first", "selectFirst");
    previous_ = button("<", "select previous", "selectPrevious");
    number_ = new QLabel(this);
    number_->setObjectName(QStringLiteral("pageNumber"));
    number_->setAlignment(Qt::AlignCenter);
    number_->setMinimumWidth(60);
    row->addWidget(number_);
    next_ = button(">", "select next", "selectNext");
    last_ = button(">|", "select last", "selectLast");
    row->addStretch();
    connect(first_, &QToolButton::clicked, this, [this] { Select(1); });
    // On page 1 this asks for page 0, and on the last page next asks for count_ + 1; Select drops
    // both.
    connect(previous_, &QToolButton::clicked, this, [this] { Select(current_ - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { Select(current_ + 1); });
    connect(last_, &QToolButton::clicked, this, [this] { Select(count_); });
    SetPages(0, 1);
}

// Clamps before showing. Count 3 with current 7 gives page 3, with first and previous enabled and
// next and last disabled. Count 0 gives current 1, an empty label and every button off. With a
// single page the whole selector is disabled.
void TPageSelector::SetPages(int count, int current)
{
    count_ = std::max(0, count);
    current_ = std::clamp(current, 1, std::max(1, count_));
    number_->setText(count_ > 0 ? QString::number(current_) : QString());
    first_->setEnabled(current_ != 1);
    previous_->setEnabled(current_ > 1);
    next_->setEnabled(current_ < count_);
    last_->setEnabled(current_ != count_ && count_ > 0);
    setEnabled(count_ > 1);
}

// Ignores pages outside 1..count_, updates the buttons first and then calls onSelect, which may be
// unset.
void TPageSelector::Select(int page)
{
    if (page < 1 || page > count_) return;
    SetPages(count_, page);
    if (onSelect) onSelect(page);
}

// The content and settings are the dialog's own copies, and the preview printer draws at high
// resolution.
TPrintPreviewDialog::TPrintPreviewDialog(PrintContent content, PrintSettings settings, QWidget* parent)
    : QDialog(parent), content_(std::move(content)), settings_(settings), printer_(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("TPrintPreviewDialog"));
    SetHelpContext(this, kPreviewHelpContext);
    setWindowTitle(QStringLiteral("Print preview ..."));
    resize(980, 680);
    // Pages are painted from the paper's top-left corner; the borders are the layout's.
    printer_.setFullPage(true);
    // Orientation comes from the settings, so PaperMm has the paper the right way round from the
    // first render.
    printer_.setPageOrientation(settings_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The page settings the Part resets on every opening.
    settings_.pagesAcross = settings_.pagesDown = 1;
    settings_.fitToPages = false;
    settings_.positionLeft = settings_.positionTop = 0;
    settings_.width = settings_.height = 0;
    // Calling start() on a running single-shot timer restarts it, so only one delayed render is
    // ever pending.
    timer_.setSingleShot(true);
    timer_.setInterval(kRenderDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] { RenderNow(); });
    // Order matters: the controls must exist before being filled, enabling reads the settings just
    // filled, and the first preview is painted at once instead of after the delay.
    BuildControls();
    FillControls();
    EnableControls();
    RenderNow();
}

TPrintPreviewDialog::~TPrintPreviewDialog() = default;

// Whole sheet in millimetres in the printer's current orientation. Callers divide by 10 for
// centimetres, so A4 portrait gives 21.0 by 29.7.
QSizeF TPrintPreviewDialog::PaperMm() const
{
    const QPageLayout layout = printer_.pageLayout();
    return layout.fullRect(QPageLayout::Millimeter).size();
}

// Places the preview and page selector on the left, the tabs, page limit and buttons on the right,
// and the status bar below. Widgets are only created and wired here; their values come from
// FillControls.
void TPrintPreviewDialog::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    auto* left = new QVBoxLayout;
    preview_ = new QPrintPreviewWidget(&printer_, this);
    preview_->setObjectName(QStringLiteral("PreviewControl"));
    // Every updatePreview ends in this signal, which is where the pages are laid out and painted.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { PaintPreview(p); });
    left->addWidget(preview_, 1);
    selector_ = new TPageSelector(this);
    // The selector's page numbers start at 1, as the preview widget's do.
    selector_->onSelect = [this](int page) { preview_->setCurrentPage(page); };
    left->addWidget(selector_);
    body->addLayout(left, 1);

    auto* side = new QVBoxLayout;
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SettingsTabs"));
    tabs_->setMinimumWidth(460);
    side->addWidget(tabs_);
    body->addLayout(side);

    // Paper format
    auto* paper = new QWidget;
    auto* paperForm = new QFormLayout(paper);
    // Radio buttons sharing a parent are exclusive by default, so each pair (portrait/landscape
    // here, row/column on the Pages tab) switches as one.
    portrait_ = new QRadioButton(QStringLiteral("Portrait"), paper);
    landscape_ = new QRadioButton(QStringLiteral("Landscape"), paper);
    portrait_->setObjectName(QStringLiteral("Portrait"));
    landscape_->setObjectName(QStringLiteral("Landscape"));
    paperForm->addRow(portrait_);
    paperForm->addRow(landscape_);
    borderLeft_ = LengthBox(paper, "BorderLeft");
    borderRight_ = LengthBox(paper, "BorderRight");
    borderTop_ = LengthBox(paper, "BorderTop");
    borderBottom_ = LengthBox(paper, "BorderBottom");
    paperForm->addRow(QStringLiteral("Left (cm):"), borderLeft_);
    paperForm->addRow(QStringLiteral("Right (cm):"), borderRight_);
    paperForm->addRow(QStringLiteral("Top (cm):"), borderTop_);
    paperForm->addRow(QStringLiteral("Bottom (cm):"), borderBottom_);
    tabs_->addTab(paper, QStringLiteral("Paper format"));

    // Sizes && positions
    auto* sizes = new QWidget;
    auto* sizesForm = new QFormLayout(sizes);
    positionLeft_ = LengthBox(sizes, "PositionLeft");
    positionTop_ = LengthBox(sizes, "PositionTop");
    width_ = LengthBox(sizes, "PrintWidth");
    height_ = LengthBox(sizes, "PrintHeight");
    widthPercent_ = LengthBox(sizes, "PrintWidthPercent", 9999.9);
    heightPercent_ = LengthBox(sizes, "PrintHeightPercent", 9999.9);
    sizesForm->addRow(QStringLiteral("Left (cm):"), positionLeft_);
    sizesForm->addRow(QStringLiteral("Top (cm):"), positionTop_);
    sizesForm->addRow(QStringLiteral("Width (cm):"), width_);
    sizesForm->addRow(QStringLiteral("= (%):"), widthPercent_);
    sizesForm->addRow(QStringLiteral("Height (cm):"), height_);
    sizesForm->addRow(QStringLiteral("= (%):"), heightPercent_);
    proportional_ = new QCheckBox(QStringLiteral("Proportional stretch"), sizes);
    proportional_->setObjectName(QStringLiteral("ProportionalStretch"));
    fitToPages_ = new QCheckBox(QStringLiteral("Fit to page(s)"), sizes);
    fitToPages_->setObjectName(QStringLiteral("FitToPages"));
    sizesForm->addRow(proportional_);
    sizesForm->addRow(fitToPages_);
    auto* alignGrid = new QGridLayout;
    static const char* const kAlignNames[] = {"top-left", "top", "top-right", "left", "centre",
                                              "right", "bottom-left", "bottom", "bottom-right"};
    // Button i sits at row i / 3, column i % 3, and aligns by the same split: i = 5 ("right")
    // calls Align(2, 1).
    for (int i = 0; i < 9; ++i) {
        auto* b = new QToolButton(sizes);
        b->setToolTip(QLatin1String(kAlignNames[i]));
        b->setObjectName(QStringLiteral("Align%1").arg(i));
        b->setText(QStringLiteral(" "));
        b->setFixedSize(22, 22);
        alignGrid->addWidget(b, i / 3, i % 3);
        alignButtons_.append(b);
        connect(b, &QToolButton::clicked, this, [this, i] { Align(i % 3, i / 3); });
    }
    sizesForm->addRow(alignGrid);
    tabs_->addTab(sizes, QStringLiteral("Sizes && positions"));

    // Text format (text mode only)
    auto* text = new QWidget;
    auto* textForm = new QFormLayout(text);
    font_ = new QFontComboBox(text);
    font_->setObjectName(QStringLiteral("TextFont"));
    fontHeight_ = LengthBox(text, "FontHeight", 100.0);
    textForm->addRow(QStringLiteral("Font:"), font_);
    textForm->addRow(QStringLiteral("Font height:"), fontHeight_);
    // The font tab is added only in text mode; otherwise its page is scheduled for deletion.
    if (content_.mode == PrintMode::Text) tabs_->addTab(text, QStringLiteral("Text format"));
    else text->deleteLater();

    // Pages
    auto* pages = new QWidget;
    auto* pagesForm = new QFormLayout(pages);
    pagesAcross_ = new QSpinBox(pages);
    pagesDown_ = new QSpinBox(pages);
    pagesAcross_->setObjectName(QStringLiteral("PagesAcross"));
    pagesDown_->setObjectName(QStringLiteral("PagesDown"));
    // Below 1 is taken as 1 (the box shows what was taken).
    pagesAcross_->setRange(0, 4);
    pagesDown_->setRange(0, 4);
    pagesForm->addRow(QStringLiteral("Width (pages):"), pagesAcross_);
    pagesForm->addRow(QStringLiteral("Height (pages):"), pagesDown_);
    rowByRow_ = new QRadioButton(QStringLiteral("Row by row"), pages);
    columnByColumn_ = new QRadioButton(QStringLiteral("Col by col"), pages);
    rowByRow_->setObjectName(QStringLiteral("RowByRow"));
    columnByColumn_->setObjectName(QStringLiteral("ColByCol"));
    pagesForm->addRow(rowByRow_);
    pagesForm->addRow(columnByColumn_);
    tabs_->addTab(pages, QStringLiteral("Pages"));

    // The panel under the tabs.
    auto* panel = new QFormLayout;
    maxPages_ = new QSpinBox(this);
    maxPages_->setObjectName(QStringLiteral("MaxPages"));
    maxPages_->setRange(1, 999);
    panel->addRow(QStringLiteral("max. pages:"), maxPages_);
    previewAll_ = new QCheckBox(QStringLiteral("Preview all pages"), this);
    previewAll_->setObjectName(QStringLiteral("PreviewAllPages"));
    previewAll_->setToolTip(QStringLiteral("toggle real preview (slow) or simple preview (fast)"));
    panel->addRow(previewAll_);
    side->addLayout(panel);
    side->addStretch();
    printButton_ = new QPushButton(QStringLiteral("Print ..."), this);
    setupButton_ = new QPushButton(QStringLiteral("Printer Setup..."), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    side->addWidget(printButton_);
    side->addWidget(setupButton_);
    side->addWidget(close);
    connect(printButton_, &QPushButton::clicked, this, [this] { PrintClicked(); });
    connect(setupButton_, &QPushButton::clicked, this, [this] { SetupClicked(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("StatusBar"));
    sizeLabel_ = new QLabel(status_);
    contentLabel_ = new QLabel(status_);
    status_->addWidget(sizeLabel_, 1);
    status_->addWidget(contentLabel_, 1);
    outer->addWidget(status_);

    // Until the user gives a size the printout takes the largest that fits.
    for (QDoubleSpinBox* box : {width_, height_, widthPercent_, heightPercent_})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] {
            // Updates made by FillControls leave sizeChosen_ alone. Once the user changes any size
            // field, it stays set and TakeControls passes the typed size on.
            if (!filling_) sizeChosen_ = true;
        });
    // Every change waits for the next render.
    for (QDoubleSpinBox* box : {borderLeft_, borderRight_, borderTop_, borderBottom_, positionLeft_, positionTop_, width_,
                                height_, widthPercent_, heightPercent_, fontHeight_})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { SettingChanged(); });
    for (QSpinBox* box : {pagesAcross_, pagesDown_, maxPages_})
        connect(box, &QSpinBox::valueChanged, this, [this] { SettingChanged(); });
    // toggled fires both for the button switched on and for the one switched off, so choosing one
    // radio button can run SettingChanged more than once; each run reads the controls as they
    // stand and restarts the timer.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{portrait_, landscape_, proportional_, fitToPages_,
                                                                       rowByRow_, columnByColumn_, previewAll_})
        connect(b, &QAbstractButton::toggled, this, [this] { SettingChanged(); });
    connect(font_, &QFontComboBox::currentFontChanged, this, [this] { SettingChanged(); });
}

// filling_ stays up for the whole fill, so the valueChanged and toggled signals it causes neither
// re-enter SettingChanged nor mark a size as chosen.
void TPrintPreviewDialog::FillControls()
{
    filling_ = true;
    (settings_.landscape ? landscape_ : portrait_)->setChecked(true);
    borderLeft_->setValue(settings_.borderLeft);
    borderRight_->setValue(settings_.borderRight);
    borderTop_->setValue(settings_.borderTop);
    borderBottom_->setValue(settings_.borderBottom);
    positionLeft_->setValue(settings_.positionLeft);
    positionTop_->setValue(settings_.positionTop);
    width_->setValue(settings_.width);
    height_->setValue(settings_.height);
    // The percent fields are derived, not stored. On a 21 cm wide sheet with 1 cm borders each
    // side the printable width is 19, so a width of 9.5 shows as 50. A printable extent of 0 or
    // less shows 0.
    const double printableWidth = PaperMm().width() / 10 - settings_.borderLeft - settings_.borderRight;
    const double printableHeight = PaperMm().height() / 10 - settings_.borderTop - settings_.borderBottom;
    widthPercent_->setValue(printableWidth > 0 ? settings_.width * 100 / printableWidth : 0);
    heightPercent_->setValue(printableHeight > 0 ? settings_.height * 100 / printableHeight : 0);
    proportional_->setChecked(settings_.proportional);
    fitToPages_->setChecked(settings_.fitToPages);
    font_->setCurrentFont(QFont(QString::fromStdString(content_.fontName)));
    fontHeight_->setValue(settings_.fontHeightMm);
    pagesAcross_->setValue(settings_.pagesAcross);
    pagesDown_->setValue(settings_.pagesDown);
    (settings_.rowByRow ? rowByRow_ : columnByColumn_)->setChecked(true);
    maxPages_->setValue(settings_.maxPages);
    previewAll_->setChecked(settings_.previewAllPages);
    filling_ = false;
}

// Builds a new settings copy from the controls and swaps it in at the end. Orientation is compared
// before it is overwritten, so the printer is turned only when it changed.
void TPrintPreviewDialog::TakeControls()
{
    PrintSettings s = settings_;
    const bool turned = landscape_->isChecked() != s.landscape;
    s.landscape = landscape_->isChecked();
    s.borderLeft = borderLeft_->value();
    s.borderRight = borderRight_->value();
    s.borderTop = borderTop_->value();
    s.borderBottom = borderBottom_->value();
    const double printableWidth = PaperMm().width() / 10 - s.borderLeft - s.borderRight;
    const double printableHeight = PaperMm().height() / 10 - s.borderTop - s.borderBottom;
    // The two fields of a pair always agree: the one changed decides.
    double width = width_->value(), height = height_->value();
    // hasFocus picks the field the user is typing in. With 50 in the width percent field and 19 cm
    // printable, the width becomes 9.5 whatever the cm field holds.
    if (widthPercent_->hasFocus()) width = widthPercent_->value() * printableWidth / 100;
    if (heightPercent_->hasFocus()) height = heightPercent_->value() * printableHeight / 100;
    s.proportional = proportional_->isChecked();
    // For images, proportional stretch keeps the picture's ratio, driven by whichever height field
    // has focus and otherwise by width. A 256 by 192 image has aspect 0.75, so a width of 16 gives
    // a height of 12.
    if (content_.mode == PrintMode::Image && s.proportional && !content_.image.empty()) {
        const double aspect = double(content_.image.height) / content_.image.width;
        if (height_->hasFocus() || heightPercent_->hasFocus()) width = height / aspect;
        else height = width * aspect;
    }
    // Zero is passed on until sizeChosen_ is set, so sizes that FillControls copied from the last
    // render are not taken as a choice.
    s.width = sizeChosen_ ? width : 0;
    s.height = sizeChosen_ ? height : 0;
    s.positionLeft = positionLeft_->value();
    s.positionTop = positionTop_->value();
    s.fitToPages = fitToPages_->isChecked();
    // The font choice is kept in the content, not in the settings.
    content_.fontName = font_->currentFont().family().toStdString();
    s.fontHeightMm = fontHeight_->value();
    // Page counts below 1 become 1, and a change in either count puts the position back to 0, 0.
    const int across = std::max(1, pagesAcross_->value()), down = std::max(1, pagesDown_->value());
    if (across != s.pagesAcross || down != s.pagesDown) s.positionLeft = s.positionTop = 0;
    s.pagesAcross = across;
    s.pagesDown = down;
    s.rowByRow = rowByRow_->isChecked();
    s.maxPages = maxPages_->value();
    s.previewAllPages = previewAll_->isChecked();
    settings_ = s;
    if (turned) printer_.setPageOrientation(s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// Fit to page(s) disables manual position and size. Vertical position, height, proportional
// stretch and pages down apply to images only, so text keeps just the top row of align buttons (i
// < 3). Row or column order is offered only when more than one page is set.
void TPrintPreviewDialog::EnableControls()
{
    const bool image = content_.mode == PrintMode::Image;
    const bool free = !settings_.fitToPages;
    for (QWidget* w : std::initializer_list<QWidget*>{positionLeft_, width_, widthPercent_}) w->setEnabled(free);
    for (QWidget* w : std::initializer_list<QWidget*>{positionTop_, height_, heightPercent_}) w->setEnabled(free && image);
    proportional_->setEnabled(image);
    pagesDown_->setEnabled(image);
    for (int i = 0; i < alignButtons_.size(); ++i) alignButtons_[i]->setEnabled(free && (image || i < 3));
    const bool several = settings_.pagesAcross > 1 || settings_.pagesDown > 1;
    rowByRow_->setEnabled(several);
    columnByColumn_->setEnabled(several);
}

// Returns at once while filling, since FillControls fires the signals connected here. Otherwise
// the controls are read, written back and re-enabled, and the render is deferred.
void TPrintPreviewDialog::SettingChanged()
{
    if (filling_) return;
    TakeControls();
    // Show what was taken (a page count below 1 is 1, the pair of a size agrees).
    FillControls();
    EnableControls();
    // Every change restarts the wait; a render running now is never
    // interrupted by one (the render does not return to the event loop).
    timer_.start();
}

// Builds a layout only to learn the bounded size it would print, then places the print inside the
// tiled printable area. The spare space is pages times printable minus size, at least 0, and the
// position is spare times step / 2, so steps 0, 1 and 2 give start, centre and end. One page with
// 19 cm printable and a 9 cm width gives spare 10, and centring sets positionLeft to 5.
void TPrintPreviewDialog::Align(int horizontal, int vertical)
{
    PagePainter layout(content_, settings_, PaperMm(), printer_.resolution());
    const PrintSettings& bounded = layout.Settings();
    const double areaWidth = bounded.pagesAcross * (PaperMm().width() / 10 - bounded.borderLeft - bounded.borderRight);
    const double areaHeight = bounded.pagesDown * (PaperMm().height() / 10 - bounded.borderTop - bounded.borderBottom);
    const double spareWidth = std::max(0.0, areaWidth - bounded.width);
    const double spareHeight = std::max(0.0, areaHeight - bounded.height);
    settings_.positionLeft = spareWidth * horizontal / 2;
    if (content_.mode == PrintMode::Image) settings_.positionTop = spareHeight * vertical / 2;
    // The new position goes straight into settings_, not through TakeControls; the fields are
    // refilled with filling_ up, and the render waits for the timer.
    FillControls();
    timer_.start();
}

// Skipped while a render runs. Stopping the timer drops any pending delayed render, and
// updatePreview reaches PaintPreview through paintRequested while the status line shows the
// message.
void TPrintPreviewDialog::RenderNow()
{
    if (rendering_) return;
    timer_.stop();
    status_->showMessage(QStringLiteral("Rendering preview ..."));
    preview_->updatePreview();
    status_->clearMessage();
}

void TPrintPreviewDialog::PaintPreview(QPrinter* printer)
{
    // One render at a time; it runs through without returning to the event
    // loop, so no setting can change and the dialog cannot close under it.
    if (rendering_) return;
    rendering_ = true;
    // The layout bounds the settings, and they are stored back so that the fields and later prints
    // use what was actually drawn.
    PagePainter pages(content_, settings_, PaperMm(), printer->resolution());
    settings_ = pages.Settings();
    pageCount_ = pages.PageCount();
    sizeStatus_ = pages.SizeStatus();
    contentStatus_ = pages.ContentStatus();
    sizeLabel_->setText(sizeStatus_);
    contentLabel_->setText(contentStatus_);
    QPainter painter(printer);
    for (int page = 0; page < pageCount_; ++page) {
        // Each page after the first starts a new sheet.
        if (page > 0) printer->newPage();
        // true marks preview painting; PrintTo passes false.
        pages.PaintPage(page, painter, true);
    }
    painter.end();
    // Keeps the current page where possible: at page 5 with a new count of 3 the selector moves to
    // page 3, and with no pages it holds 1.
    selector_->SetPages(pageCount_, std::min(selector_->Current(), std::max(1, pageCount_)));
    rendering_ = false;
    // The fields show the sizes the layout took (the largest at first).
    FillControls();
}

// Prints with a layout built from the target printer's own paper and resolution. It fails when
// there are no pages, the painter cannot begin or a new page is refused. The painter is ended and
// rendering_ cleared in every case.
bool TPrintPreviewDialog::PrintTo(QPrinter& printer)
{
    if (rendering_) return false;
    rendering_ = true;
    printer.setFullPage(true);
    const QPageLayout layout = printer.pageLayout();
    PagePainter pages(content_, settings_, layout.fullRect(QPageLayout::Millimeter).size(), printer.resolution());
    const int count = pages.PageCount();
    QPainter painter;
    bool ok = count > 0 && painter.begin(&printer);
    for (int page = 0; ok && page < count; ++page) {
        if (page > 0) ok = printer.newPage();
        if (ok) pages.PaintPage(page, painter, false);
    }
    if (painter.isActive()) painter.end();
    rendering_ = false;
    return ok;
}

// The print dialog edits printer_ itself, with the range preset to every page. The tabs are
// disabled while printing. A successful print closes the preview with accept; a failure shows a
// warning and leaves it open.
void TPrintPreviewDialog::PrintClicked()
{
    QPrintDialog dialog(&printer_, this);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    if (pageCount_ > 0) dialog.setFromTo(1, pageCount_);
    if (dialog.exec() != QDialog::Accepted) return;
    tabs_->setEnabled(false);
    const bool ok = PrintTo(printer_);
    tabs_->setEnabled(true);
    if (!ok) {
        QMessageBox::warning(this, windowTitle(), QLatin1String(kPrinterError));
        return;
    }
    accept();
}

void TPrintPreviewDialog::SetupClicked()
{
    QPageSetupDialog dialog(&printer_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // Page setup may turn the paper, so the orientation is read back into settings_ for the radio
    // buttons and the next layout, and the preview is redrawn at once.
    settings_.landscape = printer_.pageLayout().orientation() == QPageLayout::Landscape;
    FillControls();
    RenderNow();
}

QString TPrintPreviewDialog::SizeStatus() const { return sizeStatus_; }
QString TPrintPreviewDialog::ContentStatus() const { return contentStatus_; }

// An image job with an empty image opens no dialog and returns the settings unchanged. Otherwise
// the dialog's CurrentSettings are returned however it closed, printed or not.
PrintSettings RunPrintPreview(QWidget* parent, PrintContent content, PrintSettings settings)
{
    if (content.mode == PrintMode::Image && content.image.empty()) return settings;
    TPrintPreviewDialog dialog(std::move(content), settings, parent);
    dialog.exec();
    return dialog.CurrentSettings();
}

}  // namespace lumenprobe::ui
