// The "Byte view" page's list: a read-only table with grid lines over a model
// that asks the page builder for a cell only when the view draws it, so a
// block of any size shows at once.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include <optional>

#include "document/ByteReader.h"
#include "views/BytePage.h"

namespace lumenprobe::ui {

// Columns: the address, one per byte of a row, the text.
class ByteModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ByteModel(QObject* parent) : QAbstractTableModel(parent) {}

    // Shows `bytes` laid out as given; the model keeps its own copy.
    void SetBytes(Bytes bytes, const ByteLayout& layout);
    const BytePage& Page() const { return *page_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Bytes bytes_;
    std::optional<BytePage> page_{std::in_place, bytes_, ByteLayout{}};
};

class ByteView : public QTableView {
    Q_OBJECT
public:
    explicit ByteView(QWidget* parent);

    // Shows the bytes of a block (none: an empty list) and sizes the columns
    // for the layout's column count.
    void ShowBytes(const Bytes& bytes, const ByteLayout& layout);
    // The dump the copy action puts on the clipboard.
    QString CopyText() const;
    const ByteModel& Model() const { return *model_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void SizeColumns();

    ByteModel* model_;
};

}  // namespace lumenprobe::ui
