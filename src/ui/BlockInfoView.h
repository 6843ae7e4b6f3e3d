// The "Block info" page's list: a read-only two-column report of the entries
// the page builder gives, the block's name with its kind's icon.
#pragma once

#include <QTableWidget>

#include "views/BlockInfoPage.h"

namespace lumenprobe::ui {

class BlockInfoView : public QTableWidget {
    Q_OBJECT
public:
    explicit BlockInfoView(QWidget* parent);

    // Replaces the list with `entries` (their texts Latin-1); none empties it.
    // A caption's Qt::UserRole holds the kind whose icon it shows, or -1.
    void ShowEntries(const BlockInfoList& entries);
    // The list as shown: caption, TAB and value, one line each ending in "\n".
    QString Text() const;
};

}  // namespace lumenprobe::ui
