#include "ui/FileWindow.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>
#include <utility>

#include "document/FileList.h"
#include "document/SpectrumFile.h"
#include "ui/FileListModel.h"
#include "ui/HelpLayer.h"

namespace lumenprobe::ui {

namespace {

// The list asks only for the rows it shows, so every row must be the same
// height and the view must never measure its contents.
class BlockListView : public QTableView {
public:
    using QTableView::QTableView;
    // Wide enough for the number, name and info columns at the first start.
    QSize sizeHint() const override { return {440, 310}; }

    // A click on the list where there is no row: the table reports clicks on
    // rows only, and clears its selection when the button is released.
    std::function<void()> clickedBesideRows;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        pressedBesideRows_ = event->button() == Qt::LeftButton && !indexAt(event->position().toPoint()).isValid();
        QTableView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QTableView::mouseReleaseEvent(event);
        const bool besideRows = event->button() == Qt::LeftButton && !indexAt(event->position().toPoint()).isValid();
        if (std::exchange(pressedBesideRows_, false) && besideRows && clickedBesideRows) clickedBesideRows();
    }

private:
    bool pressedBesideRows_ = false;
};

// A report list shows focus on the whole row it selects; the table would
// frame the one focused cell inside that row.
class WholeRowFocusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

}  // namespace

FileWindow::FileWindow(const TSpectrumFile& doc, QWidget* parent)
    : QDockWidget(QStringLiteral("File window"), parent), doc_(doc)
{
    setObjectName(QStringLiteral("filewindow"));
    // The window's help is the topic of the action that shows it.
    SetHelpContext(this, 2010);
    setAllowedAreas(Qt::AllDockWidgetAreas);

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* list = new BlockListView(body);
    list->clickedBesideRows = [this] { emit RowClicked(); };
    list_ = list;
    list_->setObjectName(QStringLiteral("fileListView"));
    model_ = new FileListModel(doc_, list_);
    list_->setModel(model_);
    list_->setItemDelegate(new WholeRowFocusDelegate(list_));
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(false);
    list_->setWordWrap(false);
    list_->setAlternatingRowColors(true);
    list_->setTextElideMode(Qt::ElideRight);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->horizontalHeader()->setStretchLastSection(false);
    list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    layout->addWidget(list_);

    progress_ = new QProgressBar(body);
    progress_->setObjectName(QStringLiteral("filelist_Progressbar"));
    progress_->setFixedHeight(17);
    progress_->setTextVisible(false);
    progress_->setRange(0, 1000);
    progress_->hide();
    layout->addWidget(progress_);

    setWidget(body);
    SetIconSize(16);

    connect(list_, &QTableView::clicked, this, &FileWindow::RowClicked);
    connect(list_, &QTableView::doubleClicked, this, &FileWindow::RowDoubleClicked);
}

void FileWindow::SetIconSize(int pixels)
{
    list_->setIconSize(QSize(pixels, pixels));
    const int textHeight = list_->fontMetrics().height();
    list_->verticalHeader()->setDefaultSectionSize(std::max(pixels, textHeight) + 4);
    // The widths are given for the small icons and the 13-pixel font; larger
    // levels widen the columns with the icons.
    const auto& columns = FileListCaptions();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        int width = columns[c].width * pixels / 16;
        if (c == 0) width += pixels - 16;
        list_->setColumnWidth(int(c), width);
    }
}

void FileWindow::SelectRows(int first, int last)
{
    auto* selection = list_->selectionModel();
    const int count = model_->rowCount();
    if (first < 0 || count == 0) {
        selection->clearSelection();
        return;
    }
    first = std::min(first, count - 1);
    last = std::clamp(last, first, count - 1);
    const QModelIndex top = model_->index(first, 0), bottom = model_->index(last, model_->columnCount() - 1);
    selection->select(QItemSelection(top, bottom), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection->setCurrentIndex(top, QItemSelectionModel::NoUpdate);
    list_->scrollTo(model_->index(last, 0));
    list_->scrollTo(top);
}

int FileWindow::SelectedRow() const
{
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    int first = -1;
    for (const QModelIndex& index : rows)
        if (first < 0 || index.row() < first) first = index.row();
    return first;
}

void FileWindow::closeEvent(QCloseEvent* event)
{
    QDockWidget::closeEvent(event);
    if (event->isAccepted()) emit Closed();
}

}  // namespace lumenprobe::ui
