// Which faces can show the Chinese texts, read from fontconfig set up with
// one font folder at a time, and the language shown from it.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "linux/ChineseFace.h"

namespace quorvelle::qt {
namespace {

// A fontconfig of its own that knows one folder's faces and writes no cache.
struct OneFolderFonts {
    explicit OneFolderFonts(const std::string& folder) : config(FcConfigCreate()) {
        const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig><dir>" +
                                folder + "</dir></fontconfig>";
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue);
        FcConfigBuildFonts(config);
    }
    ~OneFolderFonts() { FcConfigDestroy(config); }
    OneFolderFonts(const OneFolderFonts&) = delete;
    OneFolderFonts& operator=(const OneFolderFonts&) = delete;
    FcConfig* config;
};

TEST(ChineseFace, OnlyAFaceThatCoversChineseCounts) {
    // fonts-dejavu-core and fonts-wqy-zenhei, both in the package lists.
    const struct {
        const char* Folder;
        bool Covers;
    } cases[] = {
        {"/usr/share/fonts/truetype/dejavu", false},
        {"/usr/share/fonts/truetype/wqy", true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(std::filesystem::is_directory(c.Folder)) << c.Folder;
        OneFolderFonts fonts(c.Folder);
        EXPECT_EQ(ChineseFaceInstalled(fonts.config), c.Covers) << c.Folder;
    }
    OneFolderFonts none("/nonexistent-font-folder");
    EXPECT_FALSE(ChineseFaceInstalled(none.config));
}

}  // namespace
}  // namespace quorvelle::qt
