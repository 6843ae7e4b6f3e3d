// The look the pages' lists share: a read-only report list of fixed columns,
// one line a row, the last column taking the rest of the page.
#pragma once

#include <QTableView>
#include <QTableWidget>

#include <initializer_list>

namespace lumenprobe::ui {

struct ReportColumn {
    const char* caption;
    int width;
};

// Captions, widths, left-aligned headers, no row header, one text line a row.
void SetUpReportTable(QTableWidget& table, std::initializer_list<ReportColumn> columns);

// A list over a model of dumps or disassembly: a fixed-pitch font so digits
// line up, a grid, whole rows selected one at a time, nothing edited.
void SetUpDumpView(QTableView& view);

}  // namespace lumenprobe::ui
