/*
 * Checks DecodePng with pictures whose pixels are known: tiny ones encoded in memory by libpng,
 * cut or oversized input, and the icon files on disk. Encoded bytes go straight to the decoder,
 * and a test asserts that a result came back before it reads the size or the pixels. The icons are
 * also loaded through Qt, so a second reader has to agree on every pixel.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <QImage>
#include <QString>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "linux/qt/PngPixels.h"

namespace quorvelle::qt {
namespace {

// A PNG of the given RGBA bytes, written by libpng.
std::string EncodeRgba(int width, int height, const std::vector<std::uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only stores the needed byte count in size, so the string below can
    // be allocated for the second call. The row stride 0 means rows without padding, so rgba must
    // hold width * height * 4 bytes.
    EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr), 0);
    std::string bytes(size, '\0');
    EXPECT_NE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr), 0);
    bytes.resize(size);
    return bytes;
}

TEST(PngPixels, GivesEachPixelAsArgbWithItsAlphaUnpremultiplied) {
    const std::string png = EncodeRgba(2, 1, {0x11, 0x22, 0x33, 0x80, 0xff, 0x00, 0x00, 0x00});
    const auto pixels = DecodePng(png);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->Width, 2);
    EXPECT_EQ(pixels->Height, 1);
    ASSERT_EQ(pixels->Argb.size(), 2U);
    // R, G, B, A bytes 11 22 33 80 become one number with alpha on top. Premultiplied by
    // 0x80/0xff, the red 0x11 would be about half as large.
    EXPECT_EQ(pixels->Argb[0], 0x80112233U);
    // Full transparency must not wipe the colour: the red stays although alpha is 0.
    EXPECT_EQ(pixels->Argb[1], 0x00ff0000U);
}

TEST(PngPixels, KeepsRowsInOrder) {
    const std::string png = EncodeRgba(1, 2, {1, 2, 3, 255, 4, 5, 6, 255});
    const auto pixels = DecodePng(png);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->Argb.size(), 2U);
    EXPECT_EQ(pixels->Argb[0], 0xff010203U);
    EXPECT_EQ(pixels->Argb[1], 0xff040506U);
}

TEST(PngPixels, RefusesWhatIsNoWholePng) {
    const std::string png = EncodeRgba(4, 4, std::vector<std::uint8_t>(64, 0x7f));
    // The 8-byte piece is the PNG signature alone, so a check of the signature is not enough to
    // pass.
    for (const std::string& bytes :
         {std::string(), std::string("not a picture"), png.substr(0, 8), png.substr(0, png.size() / 2)}) {
        EXPECT_FALSE(DecodePng(bytes)) << bytes.size() << " bytes";
    }
}

TEST(PngPixels, RefusesAPictureTooLargeForAnIcon) {
    // A valid PNG of 2000 * 1 * 4 = 8000 bytes, so the refusal can only come from its size.
    const std::string png = EncodeRgba(2000, 1, std::vector<std::uint8_t>(8000, 0));
    EXPECT_FALSE(DecodePng(png));
}

TEST(PngPixels, ReadsTheProgramsOwnIcons) {
    for (const char* name : {"quorvelle", "quorvelle-locked"}) {
        for (int size : {16, 22, 24, 32, 48}) {
            const std::string path = std::string(QUORVELLE_ICON_DIR) + "/" + name + "-" + std::to_string(size) + ".png";
            std::ifstream in(path, std::ios::binary);
            ASSERT_TRUE(in) << path;
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            const auto pixels = DecodePng(bytes);
            ASSERT_TRUE(pixels) << path;
            EXPECT_EQ(pixels->Width, size);
            EXPECT_EQ(pixels->Height, size);
            // Pixel for pixel what Qt's own PNG reader gives.
            const QImage qt = QImage(QString::fromStdString(path), "png").convertToFormat(QImage::Format_ARGB32);
            // An image Qt could not load has no size and stops the test here, before pixel() is
            // called on it.
            ASSERT_EQ(qt.size(), QSize(size, size)) << path;
            int differing = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    if (pixels->Argb[static_cast<std::size_t>(y * size + x)] != qt.pixel(x, y)) ++differing;
                }
            }
            EXPECT_EQ(differing, 0) << path;
        }
    }
}

}  // namespace
}  // namespace quorvelle::qt
