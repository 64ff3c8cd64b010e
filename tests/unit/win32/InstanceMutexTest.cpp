#include <gtest/gtest.h>

#include "form/StartUp.h"
#include "win32/ControlChannel.h"
#include "win32/Win32.h"

namespace quorvelle::win32 {
namespace {

// A name of this process's own, so that no other test run shares it.
std::wstring UniqueName(const wchar_t* what) {
    return std::wstring(L"QuorvelleTest") + what + std::to_wstring(GetCurrentProcessId());
}

TEST(InstanceMutex, TheFirstTakesItTheSecondSeesOneRunning) {
    const std::wstring name = UniqueName(L"Mutex");
    EXPECT_EQ(TakeInstanceMutex(name.c_str()), InstanceGuard::Acquired);
    EXPECT_EQ(TakeInstanceMutex(name.c_str()), InstanceGuard::Running);
}

TEST(InstanceMutex, NoMutexToBeHadIsUnguardedNotAcquired) {
    // An event holding the name: the system gives no mutex by it.
    const std::wstring name = UniqueName(L"Event");
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(TakeInstanceMutex(name.c_str()), InstanceGuard::Unguarded);
    CloseHandle(event);
}

}  // namespace
}  // namespace quorvelle::win32
