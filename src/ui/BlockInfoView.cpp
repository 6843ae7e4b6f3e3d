#include "ui/BlockInfoView.h"

#include <QHeaderView>
#include <QPixmap>

#include "ui/BlockIcons.h"
#include "ui/ReportList.h"

namespace lumenprobe::ui {

namespace {

// Latin-1 maps every byte to one character, so any byte sequence converts and none is lost.
QString FromLatin1(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// Captions without an icon keep the icon's room, so that all of them line up.
const QIcon& NoIcon()
{
    // A function-local static: built once, on first use, and shared by every caption row.
    static const QIcon icon = [] {
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        return QIcon(blank);
    }();
    return icon;
}

}  // namespace

BlockInfoView::BlockInfoView(QWidget* parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("blockinfo_ListView"));
    SetUpReportTable(*this, {{"Parameter:", 180}, {"Value:", 200}});
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows fit the taller of text and icon. For example, a 15-pixel font and a 16-pixel icon give
    // 20-pixel rows.
    verticalHeader()->setDefaultSectionSize(std::max(fontMetrics().height(), iconSize().height()) + 4);
    setShowGrid(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
}

void BlockInfoView::ShowEntries(const BlockInfoList& entries)
{
    // Painting is held off while the rows are rebuilt, so the table repaints once rather than for
    // each item.
    setUpdatesEnabled(false);
    clearContents();
    setRowCount(int(entries.size()));
    for (int r = 0; r < rowCount(); ++r) {
        const BlockInfoEntry& entry = entries[std::size_t(r)];
        auto* caption = new QTableWidgetItem(FromLatin1(entry.caption));
        caption->setIcon(entry.iconKind >= 0 ? BlockIcon(entry.iconKind) : NoIcon());
        caption->setData(Qt::UserRole, entry.iconKind);
        setItem(r, 0, caption);
        auto* value = new QTableWidgetItem(FromLatin1(entry.value));
        value->setToolTip(value->text());
        setItem(r, 1, value);
    }
    setUpdatesEnabled(true);
}

QString BlockInfoView::Text() const
{
    QString text;
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            if (c) text += QLatin1Char('\t');
            // A missing cell adds nothing, but the tab is still written, so columns stay aligned.
            if (const QTableWidgetItem* cell = item(r, c)) text += cell->text();
        }
        text += QLatin1Char('\n');
    }
    return text;
}

}  // namespace lumenprobe::ui
