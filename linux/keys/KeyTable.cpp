#include "linux/keys/KeyTable.h"

#include <array>

namespace quorvelle::keys {

namespace {

struct VirtualKey {
    std::uint8_t Vk;
    // Windows' name: GetKeyNameText of the key's scan code without the
    // extended bit, so keys sharing a scan code share a name (VK_NUMLOCK is
    // "Pause", VK_DIVIDE is "/").
    const char* Name;
    std::array<KeySym, 2> Syms;
};

// Digits, letters, the numeric pad's digits and F1 to F24 are computed below.
// clang-format off
constexpr VirtualKey kKeys[] = {
    {0x03, "Scroll Lock", {0xff6b /* Break */, 0}},
    {0x08, nullptr,       {0xff08 /* BackSpace */, 0}},
    {0x09, nullptr,       {0xff09 /* Tab */, 0}},
    {0x0C, "Num 5",       {0xff0b /* Clear */, 0xff9d /* KP_Begin */}},
    {0x0D, nullptr,       {0xff0d /* Return */, 0xff8d /* KP_Enter */}},
    {0x10, "Shift",       {0xffe1, 0xffe2}},
    {0x11, "Ctrl",        {0xffe3, 0xffe4}},
    {0x12, "Alt",         {0xffe9, 0xffea}},
    {0x13, "Pause",       {0xff13, 0}},
    {0x14, "Caps Lock",   {0xffe5, 0}},
    {0x1B, nullptr,       {0xff1b /* Escape */, 0}},
    {0x20, nullptr,       {0x0020, 0}},
    {0x21, nullptr,       {0xff55 /* Prior */, 0}},
    {0x22, nullptr,       {0xff56 /* Next */, 0}},
    {0x23, nullptr,       {0xff57 /* End */, 0}},
    {0x24, nullptr,       {0xff50 /* Home */, 0}},
    {0x25, nullptr,       {0xff51 /* Left */, 0}},
    {0x26, nullptr,       {0xff52 /* Up */, 0}},
    {0x27, nullptr,       {0xff53 /* Right */, 0}},
    {0x28, nullptr,       {0xff54 /* Down */, 0}},
    {0x29, nullptr,       {0xff60 /* Select */, 0}},
    {0x2B, nullptr,       {0xff62 /* Execute */, 0}},
    {0x2C, "Sys Req",     {0xff61 /* Print */, 0xff15 /* Sys_Req */}},
    {0x2D, nullptr,       {0xff63 /* Insert */, 0}},
    {0x2E, nullptr,       {0xffff /* Delete */, 0}},
    {0x2F, nullptr,       {0xff6a /* Help */, 0}},
    {0x5B, "Left Windows",  {0xffeb /* Super_L */, 0}},
    {0x5C, "Right Windows", {0xffec /* Super_R */, 0}},
    {0x5D, "Application", {0xff67 /* Menu */, 0}},
    {0x5F, nullptr,       {0x1008ff2f /* XF86Sleep */, 0}},
    {0x6A, "Num *",       {0xffaa, 0}},
    {0x6B, "Num +",       {0xffab, 0}},
    {0x6C, nullptr,       {0xffac /* KP_Separator */, 0}},
    {0x6D, "Num -",       {0xffad, 0}},
    {0x6E, "Num Del",     {0xffae /* KP_Decimal */, 0}},
    {0x6F, "/",           {0xffaf /* KP_Divide */, 0}},
    {0x90, "Pause",       {0xff7f /* Num_Lock */, 0}},
    {0x91, "Scroll Lock", {0xff14, 0}},
    {0xA0, "Shift",       {0xffe1, 0}},
    {0xA1, "Right Shift", {0xffe2, 0}},
    {0xA2, "Ctrl",        {0xffe3, 0}},
    {0xA3, "Ctrl",        {0xffe4, 0}},
    {0xA4, "Alt",         {0xffe9, 0}},
    {0xA5, "Alt",         {0xffea, 0}},
    {0xA6, nullptr,       {0x1008ff26 /* XF86Back */, 0}},
    {0xA7, nullptr,       {0x1008ff27 /* XF86Forward */, 0}},
    {0xA8, nullptr,       {0x1008ff29 /* XF86Refresh */, 0}},
    {0xA9, nullptr,       {0x1008ff28 /* XF86Stop */, 0}},
    {0xAA, nullptr,       {0x1008ff1b /* XF86Search */, 0}},
    {0xAB, nullptr,       {0x1008ff30 /* XF86Favorites */, 0}},
    {0xAC, nullptr,       {0x1008ff18 /* XF86HomePage */, 0}},
    {0xAD, nullptr,       {0x1008ff12 /* XF86AudioMute */, 0}},
    {0xAE, nullptr,       {0x1008ff11 /* XF86AudioLowerVolume */, 0}},
    {0xAF, nullptr,       {0x1008ff13 /* XF86AudioRaiseVolume */, 0}},
    {0xB0, nullptr,       {0x1008ff17 /* XF86AudioNext */, 0}},
    {0xB1, nullptr,       {0x1008ff16 /* XF86AudioPrev */, 0}},
    {0xB2, nullptr,       {0x1008ff15 /* XF86AudioStop */, 0}},
    {0xB3, nullptr,       {0x1008ff14 /* XF86AudioPlay */, 0}},
    {0xB4, nullptr,       {0x1008ff19 /* XF86Mail */, 0}},
    {0xB5, nullptr,       {0x1008ff32 /* XF86AudioMedia */, 0}},
    {0xB6, nullptr,       {0x1008ff33 /* XF86MyComputer */, 0}},
    {0xB7, nullptr,       {0x1008ff1d /* XF86Calculator */, 0}},
    {0xBA, ";",           {0x003b, 0}},
    {0xBB, "=",           {0x003d, 0}},
    {0xBC, ",",           {0x002c, 0}},
    {0xBD, "-",           {0x002d, 0}},
    {0xBE, ".",           {0x002e, 0}},
    {0xBF, "/",           {0x002f, 0}},
    {0xC0, "`",           {0x0060, 0}},
    {0xDB, "[",           {0x005b, 0}},
    {0xDC, "\\",          {0x005c, 0}},
    {0xDD, "]",           {0x005d, 0}},
    {0xDE, "'",           {0x0027, 0}},
    {0xE2, "\\",          {0x003c /* less: the ISO key beside left Shift */, 0}},
};
// clang-format on

struct UsPosition {
    const char* KeyName;
    std::uint8_t Vk;
};
// The main block of the US layout, as XKB names its keys (rows E to B).
// clang-format off
constexpr UsPosition kUsPositions[] = {
    {"TLDE", 0xC0}, {"AE01", '1'}, {"AE02", '2'}, {"AE03", '3'}, {"AE04", '4'}, {"AE05", '5'}, {"AE06", '6'},
    {"AE07", '7'}, {"AE08", '8'}, {"AE09", '9'}, {"AE10", '0'}, {"AE11", 0xBD}, {"AE12", 0xBB},
    {"AD01", 'Q'}, {"AD02", 'W'}, {"AD03", 'E'}, {"AD04", 'R'}, {"AD05", 'T'}, {"AD06", 'Y'}, {"AD07", 'U'},
    {"AD08", 'I'}, {"AD09", 'O'}, {"AD10", 'P'}, {"AD11", 0xDB}, {"AD12", 0xDD}, {"BKSL", 0xDC},
    {"AC01", 'A'}, {"AC02", 'S'}, {"AC03", 'D'}, {"AC04", 'F'}, {"AC05", 'G'}, {"AC06", 'H'}, {"AC07", 'J'},
    {"AC08", 'K'}, {"AC09", 'L'}, {"AC10", 0xBA}, {"AC11", 0xDE},
    {"LSGT", 0xE2}, {"AB01", 'Z'}, {"AB02", 'X'}, {"AB03", 'C'}, {"AB04", 'V'}, {"AB05", 'B'}, {"AB06", 'N'},
    {"AB07", 'M'}, {"AB08", 0xBC}, {"AB09", 0xBE}, {"AB10", 0xBF},
};
// clang-format on

const VirtualKey* Find(std::uint8_t vk) {
    for (const VirtualKey& k : kKeys) {
        if (k.Vk == vk) return &k;
    }
    return nullptr;
}

}  // namespace

std::vector<KeySym> KeySymsOfVirtualKey(std::uint8_t vk) {
    if (vk >= 0x30 && vk <= 0x39) return {KeySym{vk}};              // '0'..'9'
    if (vk >= 0x41 && vk <= 0x5A) return {KeySym{vk} + 0x20u};      // 'a'..'z'
    if (vk >= 0x60 && vk <= 0x69) return {0xffb0u + (vk - 0x60u)};  // KP_0..KP_9
    if (vk >= 0x70 && vk <= 0x87) return {0xffbeu + (vk - 0x70u)};  // F1..F24
    std::vector<KeySym> syms;
    if (const VirtualKey* k = Find(vk)) {
        for (KeySym s : k->Syms) {
            if (s != 0) syms.push_back(s);
        }
    }
    return syms;
}

std::uint8_t VirtualKeyOfKeySym(KeySym sym) {
    if (sym >= 0x30 && sym <= 0x39) return static_cast<std::uint8_t>(sym);
    if (sym >= 'a' && sym <= 'z') return static_cast<std::uint8_t>(sym - 0x20);
    if (sym >= 'A' && sym <= 'Z') return static_cast<std::uint8_t>(sym);
    if (sym >= 0xffb0 && sym <= 0xffb9) return static_cast<std::uint8_t>(0x60 + (sym - 0xffb0));
    if (sym >= 0xffbe && sym <= 0xffbe + 23) return static_cast<std::uint8_t>(0x70 + (sym - 0xffbe));
    if (sym == 0xfe20) return 0x09;  // ISO_Left_Tab, Shift+Tab on most layouts
    for (const VirtualKey& k : kKeys) {
        for (KeySym s : k.Syms) {
            if (s != 0 && s == sym) return k.Vk;  // first wins: VK_SHIFT before VK_LSHIFT
        }
    }
    return 0;
}

std::uint8_t VirtualKeyOfUsPosition(std::string_view keyName) {
    for (const UsPosition& p : kUsPositions) {
        if (keyName == p.KeyName) return p.Vk;
    }
    return 0;
}

std::string WindowsKeyName(std::uint8_t vk) {
    const VirtualKey* k = Find(vk);
    return (k != nullptr && k->Name != nullptr) ? k->Name : "";
}

}  // namespace quorvelle::keys
