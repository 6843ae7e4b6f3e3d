// Toolbar and menu pictures of the main window's actions, drawn in code at
// 16, 24 and 32 pixels in the same style as the block pictures.
#pragma once

#include <QIcon>
#include <QImage>

#include "ui/Actions.h"

namespace lumenprobe::ui {

QImage DrawActionIcon(ActionId id, int pixels);
QIcon ActionIcon(ActionId id);

}  // namespace lumenprobe::ui
