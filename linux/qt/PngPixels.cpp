#include "linux/qt/PngPixels.h"

#include <png.h>

namespace quorvelle::qt {

namespace {

// Icons only: larger pictures are refused before their pixels are allocated.
constexpr png_uint_32 kMaxSide = 1024;

}  // namespace

std::optional<PngPixels> DecodePng(std::string_view bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return std::nullopt;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        return std::nullopt;
    }
    // BGRA in memory is 0xAARRGGBB in a little-endian word, ARGB in a big-endian one.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    image.format = PNG_FORMAT_ARGB;
#else
    image.format = PNG_FORMAT_BGRA;
#endif
    PngPixels pixels;
    pixels.Width = static_cast<int>(image.width);
    pixels.Height = static_cast<int>(image.height);
    pixels.Argb.resize(std::size_t{image.width} * image.height);
    if (png_image_finish_read(&image, nullptr, pixels.Argb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return pixels;
}

}  // namespace quorvelle::qt
