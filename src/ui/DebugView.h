// The "Debug view" page's list: a read-only table with grid lines and whole
// row selection over a model that asks the page builder for a row only when
// the view draws it, so the disassembly of a block of any size shows at once.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include <cstddef>
#include <span>

#include "views/DebugPage.h"

namespace lumenprobe::ui {

// Columns: the address, the instruction's bytes, the instruction.
class DebugModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DebugModel(QObject* parent) : QAbstractTableModel(parent) {}

    // Builds the rows for a block (kept when nothing they show changed);
    // true when they were built anew.
    bool Show(std::span<const std::uint8_t> bytes, const DebugRange& range, bool hexadecimal);
    const DebugListing& Listing() const { return listing_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    DebugListing listing_;
    // The view paints row by row: one decoded row serves its three cells.
    mutable std::size_t cachedRow_ = SIZE_MAX;
    mutable DebugRow cached_;
};

class DebugView : public QTableView {
    Q_OBJECT
public:
    explicit DebugView(QWidget* parent);

    // Lists the block's bytes from the range's addresses (none: an empty list).
    void Show(std::span<const std::uint8_t> bytes, const DebugRange& range, bool hexadecimal);
    std::size_t RowCount() const { return model_->Listing().RowCount(); }
    // The rows as the copy action puts them on the clipboard: TAB between the
    // columns, CR LF between the rows.
    QString CopyText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void SizeColumns();

    DebugModel* model_;
};

}  // namespace lumenprobe::ui
