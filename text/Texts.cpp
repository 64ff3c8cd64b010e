#include "text/Texts.h"

namespace quorvelle {
namespace {
using T = TextId;
}  // namespace

// clang-format off
const std::array<TextRow, kTextCount> kTexts = {{
    // id                          Chinese, English
    {T::None,                     {"", ""}},
    {T::ExitButton,               {"退出", "Exit"}},
    {T::SettingsButton,           {"设置", "Settings"}},
    {T::LockedWindowLabel,        {"当前锁定窗口:", "Locked window:"}},
    {T::NoLockedWindow,           {"无", "None"}},
    {T::ShowKeyLabel,             {"呼出本窗口快捷键:", "Show window key:"}},
    {T::LockKeyLabel,             {"锁定/解锁快键键:", "Lock/unlock key:"}},
    {T::TitleHeightLabel,         {"标题栏高度:", "Title bar height:"}},
    {T::BorderWidthLabel,         {"边框宽度:", "Border width:"}},
    {T::DefaultTitleHeight,       {"20", "20"}},
    {T::DefaultBorderWidth,       {"3", "3"}},
    {T::Intro,                    {"　　你是不是在用窗口玩Diablo II？你有没有感觉到经常不小时点到窗口外面去，而使D2窗口最小化？现在好了，只要你按下“CTRL＋L”。",
                                   "Playing Diablo II in a window? Clicking outside it by accident minimizes it. Not any more: press CTRL+L."}},
    {T::Author,                   {"Author: Ombrelin", "Author: Ombrelin"}},
    {T::EMail,                    {"qv@example.org", "qv@example.org"}},
    {T::AlreadyRunningSuffix,     {"已经在运行！", " is already running!"}},
    {T::FreeKeyLabel,             {"按住放开光标:", "Hold to free:"}},
    {T::MenuShowForm,             {"呼出", "Show"}},
    {T::MenuClipTo,               {"锁定范围", "Lock to"}},
    {T::MenuClipWindow,           {"窗口", "Window"}},
    {T::MenuClipClient,           {"客户区", "Client area"}},
    {T::MenuClipMonitor,          {"显示器", "Monitor"}},
    {T::MenuAutoLockProgram,      {"自动锁定此程序", "Lock this program automatically"}},
    {T::MenuAutostart,            {"开机启动", "Start at login"}},
    // The same two words in both, so a user who cannot read one finds it.
    {T::MenuLanguage,             {"语言 Language", "语言 Language"}},
    {T::MenuChinese,              {"中文", "中文"}},
    {T::MenuEnglish,              {"English", "English"}},
    {T::MenuExit,                 {"退出", "Exit"}},
    {T::LockedTip,                {" - 已锁定: ", " - locked: "}},
    {T::RefusedKeyPrefix,         {"快捷键 ", "The hot key "}},
    {T::RefusedKeysPrefix,        {"快捷键 ", "The hot keys "}},
    {T::RefusedKeysSeparator,     {"、", ", "}},
    {T::RefusedKeysLastSeparator, {"、", " and "}},
    {T::RefusedKeySuffix,         {" 无法注册，可能已被其他程序占用。", " could not be registered; another program may be using it."}},
    {T::RefusedKeysSuffix,        {" 无法注册，可能已被其他程序占用。", " could not be registered; another program may be using them."}},
    {T::InsetsTooLarge,           {"边框设置过大，无法锁定此窗口。", "The borders are set too large: this window cannot be locked."}},
    {T::ProgramNotListed,         {"无法将此程序加入自动锁定列表：设置文件的编码不能保存它的名称。",
                                   "This program cannot be added to the auto-lock list: the settings file's encoding cannot hold its name."}},
    {T::CannotHoldCursor,         {"此桌面不允许锁定光标。", "The cursor cannot be held on this desktop."}},
    {T::WindowNotCreated,         {"Quorvelle 无法创建它的窗口，不能运行", "Quorvelle could not create its window and cannot run"}},
    {T::PortalShowKey,            {"呼出 Quorvelle 窗口", "Show the Quorvelle window"}},
    {T::PortalLockKey,            {"锁定/解锁光标", "Lock or unlock the cursor"}},
    {T::PortalFreeKey,            {"按住放开光标", "Hold to free the cursor"}},
}};
// clang-format on

std::string_view TextOf(TextId id, Language language) {
    const char* text = kTexts[static_cast<std::size_t>(id)].text[static_cast<std::size_t>(language)];
    return text != nullptr ? text : "";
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
