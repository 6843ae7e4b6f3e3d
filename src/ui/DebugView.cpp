#include "ui/DebugView.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHeaderView>

#include <algorithm>
#include <climits>

#include "ui/ReportList.h"

namespace lumenprobe::ui {

namespace {

struct ColumnDef {
    const char* caption;
    int pixels;   // the width at the design's font
    int letters;  // the widest text the column holds
};
// "65535"; "253 203 254 0"; the code column takes the rest of the page.
constexpr ColumnDef kColumns[] = {{"Address:", 80, 5}, {"Bytes:", 100, 13}, {"Code:", 140, 18}};
constexpr int kCellPadding = 8;

QString FromLatin1(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

}  // namespace

bool DebugModel::Show(std::span<const std::uint8_t> bytes, const DebugRange& range, bool hexadecimal)
{
    // Rows kept as they were keep the view's scroll position and selection.
    if (listing_.Keeps(bytes, range, hexadecimal)) return false;
    beginResetModel();
    listing_.Refresh(bytes, range, hexadecimal);
    cachedRow_ = SIZE_MAX;
    endResetModel();
    return true;
}

int DebugModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::min<std::size_t>(listing_.RowCount(), std::size_t(INT_MAX)));
}

int DebugModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(std::size(kColumns)); }

QVariant DebugModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    const auto row = std::size_t(index.row());
    if (row != cachedRow_) {
        cached_ = listing_.Row(row);
        cachedRow_ = row;
    }
    switch (index.column()) {
    case 0: return FromLatin1(cached_.address);
    case 1: return FromLatin1(cached_.bytes);
    case 2: return FromLatin1(cached_.code);
    default: return {};
    }
}

QVariant DebugModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= int(std::size(kColumns)))
        return {};
    return QString::fromLatin1(kColumns[section].caption);
}

DebugView::DebugView(QWidget* parent) : QTableView(parent), model_(new DebugModel(this))
{
    setObjectName(QStringLiteral("debuginfo_ListView"));
    SetUpDumpView(*this);
    setModel(model_);
    setTextElideMode(Qt::ElideRight);
    QHeaderView* header = horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    // Rows of one fixed height: the view places any row by arithmetic
    // instead of measuring the ones above it.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SizeColumns();
}

void DebugView::Show(std::span<const std::uint8_t> bytes, const DebugRange& range, bool hexadecimal)
{
    model_->Show(bytes, range, hexadecimal);
}

QString DebugView::CopyText() const { return FromLatin1(model_->Listing().CopyText("\r\n")); }

void DebugView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) SizeColumns();
}

void DebugView::SizeColumns()
{
    // The design's widths, widened where the font would cut the longest text.
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < int(std::size(kColumns)); ++c)
        setColumnWidth(c, std::max(kColumns[c].pixels, kColumns[c].letters * digit + kCellPadding));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

}  // namespace lumenprobe::ui
