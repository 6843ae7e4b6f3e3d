/*
 * Shows a block's bytes in a table whose model answers each cell from a BytePage as the view asks
 * for it. The columns are the address, one column per byte of a row, and then the text. SetBytes
 * swaps the bytes and the page inside a model reset, so attached views drop every cached cell and
 * ask again. ByteView sizes its columns from the font's "W" width after each new block and each
 * font change. The clipboard text comes from the same page.
 */
#include "ui/ByteView.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHeaderView>

#include <algorithm>
#include <climits>

#include "ui/ReportList.h"

namespace lumenprobe::ui {

namespace {

constexpr int kAddressColumn = 0;
constexpr int kFirstByteColumn = 1;
constexpr int kCellPadding = 8;        // pixels beside the text of a cell
// Column widths are counted in letters "W", then padded. With an 8-pixel "W", the address column
// is 8*8+8 = 72 pixels.
constexpr int kAddressLetters = 8;     // widths in letters "W"
constexpr int kByteLetters = 3;
constexpr int kMinTextLetters = 10;

QString FromAscii(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// Numbers to the right, the text to the left; as an int, the form every
// view and header reads.
QVariant Alignment(bool textColumn) { return int(Qt::AlignVCenter | (textColumn ? Qt::AlignLeft : Qt::AlignRight)); }

}  // namespace

void ByteModel::SetBytes(Bytes bytes, const ByteLayout& layout)
{
    // The page is rebuilt over the new bytes between begin and end of the reset. Views never read
    // a cell while bytes and page disagree.
    beginResetModel();
    bytes_ = std::move(bytes);
    // emplace destroys the old page before building the new one in place.
    page_.emplace(bytes_, layout);
    endResetModel();
}

int ByteModel::rowCount(const QModelIndex& parent) const
{
    // Beyond what a Qt view can count, the tail is left out rather than wrap.
    return parent.isValid() ? 0 : int(std::min<std::size_t>(page_->RowCount(), std::size_t(INT_MAX)));
}

// Adds two columns to the page's byte columns: the address and the text. For example, 16 bytes per
// row gives 18 columns.
int ByteModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : page_->Columns() + 2; }

QVariant ByteModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int column = index.column();
    // The text column follows the last byte column. With 16 byte columns it is column 17.
    const int textColumn = page_->Columns() + kFirstByteColumn;
    if (role == Qt::TextAlignmentRole) return Alignment(column == textColumn);
    if (role != Qt::DisplayRole) return {};
    const auto row = std::size_t(index.row());
    if (column == kAddressColumn) return FromAscii(page_->AddressCell(row));
    if (column == textColumn) return FromAscii(page_->TextCell(row));
    // Any other column is a byte column. Column 1 maps to byte 0 of the row.
    return FromAscii(page_->ByteCell(row, column - kFirstByteColumn));
}

QVariant ByteModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return {};
    const int textColumn = page_->Columns() + kFirstByteColumn;
    if (role == Qt::TextAlignmentRole) return Alignment(section == textColumn);
    if (role != Qt::DisplayRole) return {};
    if (section == kAddressColumn) return QStringLiteral("Address:");
    if (section == textColumn) return QStringLiteral("Text view:");
    // Byte columns are headed by their offset within the row: "+0", "+1", and so on.
    return QStringLiteral("+%1").arg(section - kFirstByteColumn);
}

// The model is a child of the view, so Qt deletes it along with the view.
ByteView::ByteView(QWidget* parent) : QTableView(parent), model_(new ByteModel(this))
{
    setObjectName(QStringLiteral("hexedit"));
    SetUpDumpView(*this);
    setModel(model_);
    setTextElideMode(Qt::ElideNone);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Rows of one fixed height: the view places any row by arithmetic
    // instead of measuring the ones above it.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SizeColumns();
}

void ByteView::ShowBytes(const Bytes& bytes, const ByteLayout& layout)
{
    model_->SetBytes(bytes, layout);
    // Resized after every new block, because the layout may change how many byte columns there
    // are.
    SizeColumns();
}

QString ByteView::CopyText() const { return FromAscii(model_->Page().CopyText()); }

void ByteView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // A new font changes the letter width, so all column widths and the row height are recomputed.
    if (event->type() == QEvent::FontChange) SizeColumns();
}

void ByteView::SizeColumns()
{
    const int w = fontMetrics().horizontalAdvance(QLatin1Char('W'));
    const int columns = model_->Page().Columns();
    setColumnWidth(kAddressColumn, kAddressLetters * w + kCellPadding);
    for (int k = 0; k < columns; ++k) setColumnWidth(kFirstByteColumn + k, kByteLetters * w + kCellPadding);
    // The text column is one letter per byte, but never narrower than 10 letters. For example, 16
    // columns with an 8-pixel "W" give 16*8+8 = 136 pixels.
    setColumnWidth(kFirstByteColumn + columns, std::max(columns, kMinTextLetters) * w + kCellPadding);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

}  // namespace lumenprobe::ui
