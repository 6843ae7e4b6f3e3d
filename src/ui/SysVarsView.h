// The "Sys vars" page's control: a read-only report list with grid lines that
// shows the rows the page builder gives, one system variable a row.
#pragma once

#include <QTableWidget>

#include <vector>

#include "views/SysVarsPage.h"

namespace lumenprobe::ui {

class SysVarsView : public QTableWidget {
    Q_OBJECT
public:
    explicit SysVarsView(QWidget* parent);

    // Replaces the list with `rows` (their texts Latin-1); none empties it.
    void ShowRows(const std::vector<SysVarRow>& rows);
};

}  // namespace lumenprobe::ui
