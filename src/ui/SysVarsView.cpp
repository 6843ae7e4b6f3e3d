#include "ui/SysVarsView.h"

#include <QHeaderView>

namespace lumenprobe::ui {

namespace {

struct ColumnDef {
    const char* caption;
    int width;
};
constexpr ColumnDef kColumns[] = {{"Address:", 85}, {"Size:", 60}, {"Description:", 120}, {"Value:", 200}};

QString FromLatin1(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

}  // namespace

SysVarsView::SysVarsView(QWidget* parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("sysvars_list"));
    setColumnCount(int(std::size(kColumns)));
    QStringList captions;
    for (const ColumnDef& c : kColumns) captions << QString::fromLatin1(c.caption);
    setHorizontalHeaderLabels(captions);
    for (int i = 0; i < columnCount(); ++i) setColumnWidth(i, kColumns[i].width);
    QHeaderView* header = horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    // Long values (MEMBOT's six numbers, the eight BIN bytes of a strip) take
    // the rest of the page rather than end in an ellipsis.
    header->setStretchLastSection(true);
    // One line of text a row, as a report list has it.
    verticalHeader()->hide();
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
