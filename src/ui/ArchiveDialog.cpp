/*
 * A dialog that lists an archive's members so one can be chosen. One QStandardItemModel with six
 * text columns feeds both a details tree and a symbols list. The two views share one selection
 * model, so the selection survives switching among the four view styles on the toolbar. SetMembers
 * fills the model and fits the columns. The OK button follows whether a row is selected, a double
 * click selects and accepts, and ChosenMember returns the stored byte name of the selected row.
 */
#include "ui/ArchiveDialog.h"

#include <QAction>
#include <QActionGroup>
#include <QDateTime>
#include <QFileIconProvider>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "document/Crc32.h"
#include "document/FileTypes.h"
#include "ui/HelpLayer.h"
#include "ui/IconCanvas.h"

namespace lumenprobe::ui {

namespace {

// The name is kept as raw bytes beside the displayed text, so ChosenMember returns it unchanged
// even when decoding it as UTF-8 altered the text.
constexpr int kNameRole = Qt::UserRole + 1;  // the member's name as stored (bytes)
constexpr int kHelpContext = 105;
// The dialog's client size at design scale.
constexpr int kDesignWidth = 422, kDesignHeight = 239;

// One header caption per column, in the order ColumnTexts fills them; the model's column count is
// taken from this array.
const char* const kCaptions[] = {"File name:", "Size:", "Type:", "Time:", "Attrs:", "CRC:"};
// Indexed by ViewStyle's value, matching the order of the toolbar's actions.
const char* const kStyleNames[] = {"large symbols", "small symbols", "list", "details"};

// The pictures of the four view styles: big tiles, small tiles in rows, small
// tiles in a column, and rows under a header.
QIcon StyleIcon(TOpenZipFileForm::ViewStyle style)
{
    const QColor tile(70, 110, 170), line(90, 90, 100), header(160, 160, 170);
    auto draw = [&](IconCanvas& c) {
        switch (style) {
        case TOpenZipFileForm::ViewStyle::LargeSymbols:
            for (int y : {1, 9})
                for (int x : {1, 9}) c.Fill(x, y, 6, 6, tile);
            break;
        case TOpenZipFileForm::ViewStyle::SmallSymbols:
            for (int y : {2, 7, 12})
                for (int x : {1, 9}) {
                    c.Fill(x, y, 3, 3, tile);
                    c.Fill(x + 4, y + 1, 2, 1, line);
                }
            break;
        case TOpenZipFileForm::ViewStyle::List:
            for (int y : {2, 7, 12}) {
                c.Fill(1, y, 3, 3, tile);
                c.Fill(5, y + 1, 10, 1, line);
            }
            break;
        case TOpenZipFileForm::ViewStyle::Details:
            c.Fill(1, 1, 14, 3, header);
            for (int y : {6, 10, 14}) {
                c.Fill(1, y - 1, 2, 2, tile);
                c.Fill(4, y, 5, 1, line);
                c.Fill(10, y, 5, 1, line);
            }
            break;
        }
    };
    QIcon icon;
    for (int size : {16, 24, 32}) icon.addPixmap(QPixmap::fromImage(IconCanvas::Draw(size, draw)));
    return icon;
}

// The picture of a member: the desktop's icon for files of its kind, or a
// plain document where the desktop has none.
QIcon MemberIcon(const QString& name)
{
    // A cache keyed by lower-case extension, so the MIME lookup and theme search run once per
    // extension for the life of the program.
    static QHash<QString, QIcon> byExtension;
    const QString extension = QString::fromStdString(ExtensionOfName(name.toStdString())).toLower();
    if (const auto found = byExtension.constFind(extension); found != byExtension.constEnd()) return *found;
    // MatchExtension decides by the name alone, without reading any file.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(mime.iconName());
    // Falls back from the exact theme icon to the MIME type's generic icon, then to the platform's
    // plain file icon.
    if (icon.isNull()) icon = QIcon::fromTheme(mime.genericIconName());
    if (icon.isNull()) icon = QFileIconProvider().icon(QFileIconProvider::File);
    byExtension.insert(extension, icon);
    return icon;
}

}  // namespace

QStringList TOpenZipFileForm::ColumnTexts(const ArchiveMember& member)
{
    QStringList texts;
    // The texts must stay in kCaptions order. Missing optional values give empty cells rather than
    // zeros.
    texts << QString::fromUtf8(member.name.data(), qsizetype(member.name.size()));
    texts << (member.size ? QString::number(*member.size) : QString());
    texts << QString::fromLatin1(member.typeText.data(), qsizetype(member.typeText.size()));
    const QDateTime modified =
        member.modified ? QDateTime::fromSecsSinceEpoch(*member.modified) : QDateTime();
    texts << (modified.isValid() ? QLocale().toString(modified, QLocale::ShortFormat) : QString());
    texts << QString::fromLatin1(member.attributes.data(), qsizetype(member.attributes.size()));
    texts << (member.crc ? QString::fromStdString(CrcText(*member.crc)) : QString());
    return texts;
}

TOpenZipFileForm::TOpenZipFileForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TOpenZipFileForm"));
    setWindowTitle(QStringLiteral("Open compressed file..."));
    SetHelpContext(this, kHelpContext);

    // The column count comes from kCaptions, so the model and header match the six texts from
    // ColumnTexts.
    model_ = new QStandardItemModel(0, int(std::size(kCaptions)), this);
    for (int c = 0; c < int(std::size(kCaptions)); ++c)
        model_->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(kCaptions[c]));

    details_ = new QTreeView;
    details_->setObjectName(QStringLiteral("details"));
    details_->setModel(model_);
    details_->setRootIsDecorated(false);
    details_->setUniformRowHeights(true);
    details_->setItemsExpandable(false);
    // Nothing is chosen at start: the focus shows on the first name alone,
    // not as a row that looks selected while "OK" is still disabled.
    details_->setAllColumnsShowFocus(false);
    details_->setSelectionMode(QAbstractItemView::SingleSelection);
    details_->setSelectionBehavior(QAbstractItemView::SelectRows);
    details_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    details_->header()->setStretchLastSection(true);
    details_->header()->setSectionsMovable(false);

    symbols_ = new QListView;
    symbols_->setObjectName(QStringLiteral("symbols"));
    symbols_->setModel(model_);
    // Sharing the tree's selection model keeps one selection across both views; UpdateOk,
    // SelectRow and ChosenMember reach it only through details_.
    symbols_->setSelectionModel(details_->selectionModel());
    symbols_->setSelectionMode(QAbstractItemView::SingleSelection);
    symbols_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    symbols_->setResizeMode(QListView::Adjust);
    symbols_->setMovement(QListView::Static);
    // Items as wide as their own names: a shared size would cut the longer
    // names down to the first one's.
    symbols_->setUniformItemSizes(false);

    stack_ = new QStackedWidget;
    stack_->addWidget(details_);
    stack_->addWidget(symbols_);

    styleBar_ = new QToolBar;
    styleBar_->setObjectName(QStringLiteral("viewStyles"));
    styleBar_->setIconSize(QSize(16, 16));
    auto* group = new QActionGroup(this);
    // Exactly one style stays checked. SetViewStyle checks the matching action whenever the style
    // is set in code.
    group->setExclusive(true);
    for (int i = 0; i < 4; ++i) {
        const auto style = ViewStyle(i);
        QAction* a = styleBar_->addAction(StyleIcon(style), QString::fromLatin1(kStyleNames[i]));
        a->setCheckable(true);
        a->setToolTip(QString::fromLatin1(kStyleNames[i]));
        group->addAction(a);
        styleActions_[i] = a;
        // Each action captures its own style by value, so each one sets the style it was created
        // for.
        connect(a, &QAction::triggered, this, [this, style] { SetViewStyle(style); });
    }

    ok_ = new QPushButton(QStringLiteral("OK"));
    ok_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(styleBar_);
    layout->addWidget(stack_, 1);
    layout->addLayout(buttons);

    connect(details_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TOpenZipFileForm::UpdateOk);
    connect(details_, &QAbstractItemView::doubleClicked, this, &TOpenZipFileForm::Activated);
    connect(symbols_, &QAbstractItemView::doubleClicked, this, &TOpenZipFileForm::Activated);

    // Starts in the details style. OK begins disabled because the model is still empty.
    SetViewStyle(ViewStyle::Details);
    UpdateOk();
    // The design size is the starting point; FitColumns later only widens it.
    resize(kDesignWidth, kDesignHeight);
}

void TOpenZipFileForm::SetMembers(const std::vector<ArchiveMember>& members)
{
    // Clears earlier members, so a second call replaces the list rather than adding to it.
    model_->removeRows(0, model_->rowCount());
    for (const ArchiveMember& member : members) {
        const QStringList texts = ColumnTexts(member);
        QList<QStandardItem*> row;
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QStandardItem(texts[c]);
            item->setEditable(false);
            // Numbers line up on the right.
            if (c == 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row.append(item);
        }
        // The icon comes from the decoded name's extension, while the raw bytes go under kNameRole
        // for ChosenMember.
        row[0]->setIcon(MemberIcon(texts[0]));
        row[0]->setData(QByteArray(member.name.data(), qsizetype(member.name.size())), kNameRole);
        row[0]->setToolTip(texts[0]);
        model_->appendRow(row);
    }
    // Fitting and the OK state wait until every row is in, so widths suit the longest texts. OK
    // also turns off if the old selection vanished with the removed rows.
    FitColumns();
    UpdateOk();
}

std::string TOpenZipFileForm::ChosenMember() const
{
    // Single row selection yields at most one row. An empty string means nothing is chosen, and it
    // is also what a member with an empty stored name returns.
    const QModelIndexList rows = details_->selectionModel()->selectedRows(0);
    if (rows.isEmpty()) return {};
    return rows.front().data(kNameRole).toByteArray().toStdString();
}

void TOpenZipFileForm::SelectRow(int row)
{
    QItemSelectionModel* selection = details_->selectionModel();
    // An out-of-range row, including -1, clears the selection; UpdateOk then disables OK through
    // the selectionChanged connection.
    if (row < 0 || row >= model_->rowCount()) {
        selection->clearSelection();
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    // Also sets the current index, so the keyboard focus moves to the chosen row.
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TOpenZipFileForm::SetViewStyle(ViewStyle style)
{
    style_ = style;
    // setChecked does not emit triggered, so this keeps the toolbar in step without calling
    // SetViewStyle again.
    styleActions_[int(style)]->setChecked(true);
    if (style == ViewStyle::Details) {
        stack_->setCurrentWidget(details_);
        return;
    }
    const bool large = style == ViewStyle::LargeSymbols;
    symbols_->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    symbols_->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    // With wrapping on, the TopToBottom flow fills a column and then moves right, which gives the
    // list style. LeftToRight fills rows for the two symbol styles.
    symbols_->setFlow(style == ViewStyle::List ? QListView::TopToBottom : QListView::LeftToRight);
    symbols_->setWrapping(true);
    symbols_->setWordWrap(large);
    symbols_->setMovement(QListView::Static);
    symbols_->setSpacing(large ? 6 : 2);
    // Big symbols stand in a grid with their names wrapped under them.
    const int lineHeight = symbols_->fontMetrics().height();
    // A large cell is eight text lines wide and as tall as the 32-pixel icon plus three text lines
    // and 8 pixels; with a 16-pixel line that is 128 x 88. An empty QSize turns the grid off for
    // the small styles.
    symbols_->setGridSize(large ? QSize(lineHeight * 8, 32 + lineHeight * 3 + 8) : QSize());
    // A name without blanks cannot wrap: its middle gives way, so the
    // extension stays in view (the tooltip has the whole name).
    symbols_->setTextElideMode(large ? Qt::ElideMiddle : Qt::ElideRight);
    stack_->setCurrentWidget(symbols_);
}

void TOpenZipFileForm::UpdateOk() { ok_->setEnabled(details_->selectionModel()->hasSelection()); }

void TOpenZipFileForm::Activated(const QModelIndex& index)
{
    // Double-clicking empty space gives an invalid index and does nothing.
    if (!index.isValid()) return;
    // Selects first, so ChosenMember, read after accept, sees this row.
    SelectRow(index.row());
    accept();
}

void TOpenZipFileForm::FitColumns()
{
    QHeaderView* header = details_->header();
    // Fits each column to its widest text, then the loop adds 8 pixels to each.
    header->resizeSections(QHeaderView::ResizeToContents);
    // The type names and dates are a few words each; a little air after each.
    for (int c = 0; c < header->count(); ++c) header->resizeSection(c, header->sectionSize(c) + 8);
    const QMargins margins = layout()->contentsMargins();
    // The room the tree needs beyond its columns: both frame edges, a vertical scroll bar and the
    // layout's side margins.
    const int chrome = 2 * details_->frameWidth() + details_->verticalScrollBar()->sizeHint().width() + margins.left() +
                       margins.right();
    int widest = header->length() + chrome;
    // Capped at 90% of the available width of the dialog's screen; on a 1920-pixel screen that is
    // 1728.
    if (const QScreen* s = screen()) widest = std::min(widest, s->availableGeometry().width() * 9 / 10);
    // Where the screen is too narrow, a long name gives way (its tooltip has
    // it in full) so size, type, time, attributes and CRC stay in view.
    const int others = header->length() - header->sectionSize(0);
    const int nameRoom = widest - chrome - others;
    // Only the name column shrinks, and never below 120 pixels, so on a very narrow screen the
    // total can still exceed widest. For example, with widest 1000, chrome 40 and the other
    // columns 500, the name column gets 460.
    if (nameRoom < header->sectionSize(0)) header->resizeSection(0, std::max(nameRoom, 120));
    const int wanted = std::max(kDesignWidth, header->length() + chrome);
    // Only ever grows the dialog, to at least the design width, and keeps its height; a window
    // already wider is left as it is.
    if (width() < wanted) resize(wanted, height());
}

}  // namespace lumenprobe::ui
