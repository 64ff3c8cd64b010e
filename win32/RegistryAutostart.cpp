#include "win32/RegistryAutostart.h"

#include <string>

#include "win32/ExePath.h"
#include "win32/TextCodec.h"
#include "win32/Win32.h"

namespace quorvelle::win32 {

namespace {

class RunKey {
public:
    // Opened for `access`; Valid() is false when it cannot be.
    RunKey(REGSAM access, bool create) {
        const std::wstring path = Widen(kRunKeyPath);
        const LSTATUS status =
            create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, access, nullptr, &key_, nullptr)
                   : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &key_);
        if (status != ERROR_SUCCESS) key_ = nullptr;
    }
    ~RunKey() {
        if (key_) IgnoreResult(RegCloseKey(key_));
    }
    RunKey(const RunKey&) = delete;
    RunKey& operator=(const RunKey&) = delete;
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

}  // namespace

bool RegistryAutostart::Enabled() {
    const RunKey key(KEY_QUERY_VALUE, false);
    return key.Get() && RegQueryValueExW(key.Get(), Widen(kRunValueName).c_str(), nullptr, nullptr, nullptr, nullptr) ==
                            ERROR_SUCCESS;
}

// A write or removal that fails leaves the value as it was; the menu's mark
// shows what is there the next time it opens.
void RegistryAutostart::Enable() {
    const RunKey key(KEY_SET_VALUE, true);
    if (!key.Get()) return;
    const std::wstring value = Widen(RunValueText(Narrow(ExePath())));
    IgnoreResult(RegSetValueExW(key.Get(), Widen(kRunValueName).c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))));
}

void RegistryAutostart::Disable() {
    const RunKey key(KEY_SET_VALUE, false);
    if (key.Get()) IgnoreResult(RegDeleteValueW(key.Get(), Widen(kRunValueName).c_str()));
}

}  // namespace quorvelle::win32
