// The file window's list: a table model over the document that keeps only
// the item count and formats a row's cells when the view asks for them.
#pragma once

#include <QAbstractTableModel>

#include <string>
#include <vector>

namespace lumenprobe {
class TSpectrumFile;
}

namespace lumenprobe::ui {

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FileListModel(const TSpectrumFile& doc, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The document's row count as the list knows it; the view is rebuilt.
    void SetItemCount(int count);
    int ItemCount() const { return count_; }

private:
    const std::vector<std::string>& Cells(int row) const;

    const TSpectrumFile& doc_;
    int count_ = 0;
    // The view paints row by row, so one cached row saves re-splitting it for
    // each of its nine cells.
    mutable int cachedRow_ = -1;
    mutable std::vector<std::string> cachedCells_;
};

}  // namespace lumenprobe::ui
