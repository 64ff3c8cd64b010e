#include "form/Texts.h"

#include <cstddef>

namespace quorvelle {

namespace {

struct TextRow {
    TextId Id;
    const char* Chinese;
    const char* English;
};

// clang-format off
constexpr TextRow kTexts[] = {
    {TextId::ShowKeyLabel, "呼出本窗口快捷键:", "Show window key:"},
    {TextId::LockKeyLabel, "锁定/解锁快键键:", "Lock/unlock key:"},
    {TextId::FreeKeyLabel, "按住放开光标:", "Hold to free:"},
    {TextId::LockedWindowLabel, "当前锁定窗口:", "Locked window:"},
    {TextId::TitleHeightLabel, "标题栏高度:", "Title bar height:"},
    {TextId::BorderWidthLabel, "边框宽度:", "Border width:"},
    {TextId::SettingsButton, "设置", "Settings"},
    {TextId::ExitButton, "退出", "Exit"},
    {TextId::NoWindow, "无", "None"},
    {TextId::AlreadyRunning, "已经在运行！", " is already running!"},
    {TextId::Intro,
     "　　你是不是在用窗口玩Diablo II？你有没有感觉到经常不小时点到窗口外面去，而使D2窗口最小化？现在好了，只要你按下“CTRL＋L”。",
     "Playing Diablo II in a window? Keep clicking outside it by accident, so the game window gets minimized? "
     "Not any more: just press CTRL+L."},
    {TextId::MenuShowForm, "呼出", "Show"},
    {TextId::MenuClipTo, "锁定范围", "Lock to"},
    {TextId::MenuClipWindow, "窗口", "Window"},
    {TextId::MenuClipClient, "客户区", "Client area"},
    {TextId::MenuClipMonitor, "显示器", "Monitor"},
    {TextId::MenuAutoLockProgram, "自动锁定此程序", "Lock this program automatically"},
    {TextId::MenuAutostart, "开机启动", "Start at login"},
    // The same two words in both, so a user who cannot read one finds it.
    {TextId::MenuLanguage, "语言 Language", "语言 Language"},
    {TextId::MenuChinese, "中文", "中文"},
    {TextId::MenuEnglish, "English", "English"},
    {TextId::MenuExit, "退出", "Exit"},
    {TextId::LockedTip, " - 已锁定: ", " - locked: "},
    {TextId::RefusedKeyPrefix, "快捷键 ", "The hot key "},
    {TextId::RefusedKeysPrefix, "快捷键 ", "The hot keys "},
    {TextId::RefusedKeysSeparator, "、", ", "},
    {TextId::RefusedKeysLastSeparator, "、", " and "},
    {TextId::RefusedKeySuffix, " 无法注册，可能已被其他程序占用。",
     " could not be registered; another program may be using it."},
    {TextId::RefusedKeysSuffix, " 无法注册，可能已被其他程序占用。",
     " could not be registered; another program may be using them."},
};
// clang-format on

constexpr std::size_t kTextCount = sizeof(kTexts) / sizeof(kTexts[0]);

// The rows are in the enum's order, so an id is its row's index.
constexpr bool InEnumOrder() {
    for (std::size_t i = 0; i < kTextCount; ++i) {
        if (static_cast<std::size_t>(kTexts[i].Id) != i) return false;
    }
    return true;
}
static_assert(InEnumOrder(), "every text id has its row, in the enum's order");
static_assert(static_cast<std::size_t>(TextId::RefusedKeysSuffix) + 1 == kTextCount, "a row for the last id");

}  // namespace

const std::vector<TextId>& AllTextIds() {
    static const std::vector<TextId> ids = [] {
        std::vector<TextId> all;
        for (const TextRow& row : kTexts) all.push_back(row.Id);
        return all;
    }();
    return ids;
}

const char* Text(TextId id, Language language) {
    const TextRow& row = kTexts[static_cast<std::size_t>(id)];
    return language == Language::Chinese ? row.Chinese : row.English;
}

std::string RefusedKeysText(const std::vector<std::string>& keyTexts, Language language) {
    const bool one = keyTexts.size() == 1;
    std::string text = Text(one ? TextId::RefusedKeyPrefix : TextId::RefusedKeysPrefix, language);
    for (std::size_t i = 0; i < keyTexts.size(); ++i) {
        if (i > 0) {
            const bool last = i + 1 == keyTexts.size();
            text += Text(last ? TextId::RefusedKeysLastSeparator : TextId::RefusedKeysSeparator, language);
        }
        text += keyTexts[i];
    }
    return text + Text(one ? TextId::RefusedKeySuffix : TextId::RefusedKeysSuffix, language);
}

}  // namespace quorvelle
