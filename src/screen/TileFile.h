// Files of 16 x 16 pixel tiles for two sprite engines: ctile (an attribute
// per pixel byte) and btile (an attribute per two pixel rows of a column).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "document/ReaderContext.h"
#include "screen/PixelImage.h"

namespace lumenprobe {

constexpr std::size_t kCtileBytes = 64;
constexpr std::size_t kBtileBytes = 48;

// Append the file type rows and one block per whole tile; bytes after the
// last whole tile are ignored. Always 0.
int ReadCtileFile(ReaderContext& context);
int ReadBtileFile(ReaderContext& context);

// A tile drawn in the program's colours (flash never swaps); nothing unless
// the byte count is exactly one tile's.
std::optional<PixelImage> RenderCtile(std::span<const std::uint8_t> bytes);
std::optional<PixelImage> RenderBtile(std::span<const std::uint8_t> bytes);

}  // namespace lumenprobe
