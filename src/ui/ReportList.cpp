/*
 * Applies the shared look to the pages' lists. SetUpReportTable gives a table widget its captions
 * and widths from one column list, plain left-aligned headers and no row header. SetUpDumpView
 * makes a table view a read-only list in the system fixed-pitch font, with whole rows selected one
 * at a time.
 */
#include "ui/ReportList.h"

#include <QFontDatabase>
#include <QHeaderView>

namespace lumenprobe::ui {

void SetUpReportTable(QTableWidget& table, std::initializer_list<ReportColumn> columns)
{
    table.setColumnCount(int(columns.size()));
    QStringList captions;
    for (const ReportColumn& c : columns) captions << QString::fromLatin1(c.caption);
    table.setHorizontalHeaderLabels(captions);
    int i = 0;
    // A second pass over the same list gives each width to the column whose caption the first pass
    // set at that index.
    for (const ReportColumn& c : columns) table.setColumnWidth(i++, c.width);
    QHeaderView* header = table.horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    // Long values take the rest of the page rather than end in an ellipsis.
    header->setStretchLastSection(true);
    table.verticalHeader()->hide();
}

void SetUpDumpView(QTableView& view)
{
    view.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view.setShowGrid(true);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setWordWrap(false);
}

}  // namespace lumenprobe::ui
