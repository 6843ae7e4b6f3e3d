/*
 * Serves the document's blocks to a Qt table view. The row count is a stored number set through
 * SetItemCount, while the column count and headers come from FileListCaptions. Each row's text
 * comes from FileListCells and is cached one row at a time. data checks each row against the
 * document's BlockCount, because the stored count may run ahead of it.
 */
#include "ui/FileListModel.h"

#include "document/FileList.h"
#include "document/SpectrumFile.h"
#include "ui/BlockIcons.h"

namespace lumenprobe::ui {

FileListModel::FileListModel(const TSpectrumFile& doc, QObject* parent) : QAbstractTableModel(parent), doc_(doc) {}

int FileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

int FileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FileListCaptions().size());
}

const std::vector<std::string>& FileListModel::Cells(int row) const
{
    // The cache is keyed by row alone. Only SetItemCount empties it, by setting cachedRow_ to -1
    // so that no row matches.
    if (row != cachedRow_) {
        cachedCells_ = FileListCells(doc_, row);
        cachedRow_ = row;
    }
    return cachedCells_;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    // The count can run ahead of the document while a load is under way.
    const int row = index.row();
    if (!index.isValid() || row >= doc_.BlockCount()) return {};
    if (role == Qt::DisplayRole) {
        const auto& cells = Cells(row);
        const auto column = std::size_t(index.column());
        if (column >= cells.size()) return {};
        const std::string& text = cells[column];
        // The cell bytes are read as Latin-1, so each byte becomes one character.
        return QString::fromLatin1(text.data(), qsizetype(text.size()));
    }
    if (role == Qt::DecorationRole && index.column() == 0) return BlockIcon(doc_.GetKind(row));
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const auto& captions = FileListCaptions();
    if (orientation != Qt::Horizontal || section < 0 || section >= int(captions.size())) return {};
    if (role == Qt::DisplayRole) return QString::fromLatin1(captions[std::size_t(section)].caption);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void FileListModel::SetItemCount(int count)
{
    beginResetModel();
    // A negative count is stored as 0, which gives an empty list.
    count_ = count < 0 ? 0 : count;
    // The reset drops the cached row so that the next paint formats the rows afresh.
    cachedRow_ = -1;
    endResetModel();
}

}  // namespace lumenprobe::ui
