// The pictures of the 288 block kinds shown in the file window: one family of
// shapes (header card, data bar, memory chip, screen, waveform, info tag,
// disk, ...) told apart by colour and a short label, drawn in code at 16, 24
// and 32 pixels.
#pragma once

#include <QIcon>
#include <QImage>

namespace lumenprobe::ui {

// The picture of a kind at that size; kinds outside the table draw as noblock.
QImage DrawBlockIcon(int kind, int pixels);

// The kind's icon with its 16, 24 and 32 pixel pictures, made once.
const QIcon& BlockIcon(int kind);

}  // namespace lumenprobe::ui
