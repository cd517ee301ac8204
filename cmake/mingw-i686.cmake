# Cross build for Windows with Debian's mingw-w64 (i686). The win32 thread model links statically
# with no extra runtime DLL, so the .scr runs on a bare system.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(VEX_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
