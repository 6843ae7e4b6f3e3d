// The dockable "File window": the block list and the progress bar the loads
// report to, with the selection primitives the routing works with.
#pragma once

#include <QDockWidget>

class QProgressBar;
class QTableView;

namespace lumenprobe {
class TSpectrumFile;
}

namespace lumenprobe::ui {

class FileListModel;

class FileWindow : public QDockWidget {
    Q_OBJECT
public:
    FileWindow(const TSpectrumFile& doc, QWidget* parent);

    QTableView* List() const { return list_; }
    FileListModel* Model() const { return model_; }
    QProgressBar* ProgressBar() const { return progress_; }

    // Selects and focuses exactly the rows first to last and scrolls them
    // into view. An index beyond the last row counts as the last row; a
    // negative first index selects nothing.
    void SelectRows(int first, int last);
    void SelectRow(int index) { SelectRows(index, index); }
    // The first selected row, -1 when none is.
    int SelectedRow() const;

    // Sizes the icons, rows and column widths for an icon size of 16, 24 or 32.
    void SetIconSize(int pixels);

signals:
    // The window's own close button was used.
    void Closed();
    // A click on a row, or on the list where there is no row.
    void RowClicked();
    void RowDoubleClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    const TSpectrumFile& doc_;
    QTableView* list_;
    FileListModel* model_;
    QProgressBar* progress_;
};

}  // namespace lumenprobe::ui
