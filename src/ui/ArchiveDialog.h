// "Open compressed file...": the member chooser shown when an archive is
// opened. It lists what the archive layer offers and returns the name of the
// member picked; reading the archive is not its business.
#pragma once

#include <QDialog>
#include <QString>

#include <string>
#include <vector>

#include "platform/ArchiveReader.h"

class QAction;
class QListView;
class QModelIndex;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QToolBar;
class QTreeView;

namespace lumenprobe::ui {

class TOpenZipFileForm : public QDialog {
    Q_OBJECT
public:
    // The four ways the member list is shown; "details" at start.
    enum class ViewStyle { LargeSymbols, SmallSymbols, List, Details };

    explicit TOpenZipFileForm(QWidget* parent = nullptr);

    // Fills the list, one row per member in the order given.
    void SetMembers(const std::vector<ArchiveMember>& members);

    // The name of the selected member exactly as the archive stores it;
    // empty when none is selected.
    std::string ChosenMember() const;
    // Selects the member in that row (-1: none), as a click does.
    void SelectRow(int row);

    void SetViewStyle(ViewStyle style);
    ViewStyle CurrentViewStyle() const { return style_; }

    QStandardItemModel* Model() const { return model_; }
    QTreeView* Details() const { return details_; }
    QListView* Symbols() const { return symbols_; }
    QPushButton* OkButton() const { return ok_; }
    QToolBar* StyleBar() const { return styleBar_; }
    QAction* StyleAction(ViewStyle style) const { return styleActions_[int(style)]; }

    // The texts of the list's columns for a member: name, size, type, time,
    // attributes and CRC.
    static QStringList ColumnTexts(const ArchiveMember& member);

private:
    void UpdateOk();
    void Activated(const QModelIndex& index);
    // Widens the dialog so the details columns show their texts in full, up
    // to the screen's width.
    void FitColumns();

    QStandardItemModel* model_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QTreeView* details_ = nullptr;
    QListView* symbols_ = nullptr;
    QToolBar* styleBar_ = nullptr;
    QAction* styleActions_[4] = {};
    QPushButton* ok_ = nullptr;
    ViewStyle style_ = ViewStyle::Details;
};

}  // namespace lumenprobe::ui
