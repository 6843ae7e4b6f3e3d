#include "ui/SysVarsView.h"

#include <QHeaderView>

#include "ui/ReportList.h"

namespace lumenprobe::ui {

namespace {

QString FromLatin1(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

}  // namespace

SysVarsView::SysVarsView(QWidget* parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("sysvars_list"));
    // Long values (MEMBOT's six numbers, the eight BIN bytes of a strip) take
    // the rest of the page.
    SetUpReportTable(*this, {{"Address:", 85}, {"Size:", 60}, {"Description:", 120}, {"Value:", 200}});
    // One line of text a row, as a report list has it.
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setShowGrid(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
}

void SysVarsView::ShowRows(const std::vector<SysVarRow>& rows)
{
    setUpdatesEnabled(false);
    clearContents();
    setRowCount(int(rows.size()));
    for (int r = 0; r < rowCount(); ++r) {
        const SysVarRow& row = rows[std::size_t(r)];
        const std::string* cells[] = {&row.address, &row.size, &row.name, &row.value};
        for (int c = 0; c < columnCount(); ++c) setItem(r, c, new QTableWidgetItem(FromLatin1(*cells[c])));
        // A narrow page cuts long values; the whole text is a hover away.
        item(r, columnCount() - 1)->setToolTip(item(r, columnCount() - 1)->text());
    }
    setUpdatesEnabled(true);
}

}  // namespace lumenprobe::ui
