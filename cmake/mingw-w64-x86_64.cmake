# Cross build for 64-bit Windows with MinGW-w64, its win32 thread model: the
# posix one links its thread library (23 KB) into every static exe.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# Linked by LLVM's lld (in its MinGW mode). GNU ld keeps every function's
# unwind entry (.pdata), and with it the function, so --gc-sections drops
# next to nothing; lld ties each entry to its function and drops both, a
# seventh of the exe. Debian's driver has GNU ld built in and ignores
# -fuse-ld=lld, so a driver file of ours (-specs=) names the linker, and the link runs
# without GCC's LTO plugin, which lld does not take (nothing here uses LTO).
# The header as GNU ld writes it: subsystem 5.2 (Windows sizes a window's
# frame by it), OS 4.0, a 2 MiB stack, not Terminal Server aware.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-specs=${CMAKE_CURRENT_LIST_DIR}/mingw-w64-lld.gcc -fno-use-linker-plugin \
-Wl,--major-subsystem-version=5,--minor-subsystem-version=2,--major-os-version=4,--minor-os-version=0 \
-Wl,--stack=2097152,--disable-tsaware")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Debian keeps the 64-bit loader out of PATH; `wine` finds it too.
if(EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
