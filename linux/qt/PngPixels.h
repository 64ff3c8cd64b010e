// A PNG's pixels, decoded by libpng alone: Qt's image reader, asked for any
// image, first loads every image plugin installed (GIF, ICO, JPEG and their
// libraries) to ask each whether it reads the format, which cost the start
// more than the window's own icons.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvelle::qt {

struct PngPixels {
    int Width = 0;
    int Height = 0;
    // Width x Height pixels, each 0xAARRGGBB (not premultiplied), row by row:
    // QImage::Format_ARGB32.
    std::vector<std::uint32_t> Argb;
};

// nullopt for bytes that are no PNG, or one too large to be an icon.
std::optional<PngPixels> DecodePng(std::string_view bytes);

}  // namespace quorvelle::qt
