# Cross build for Windows with Debian's mingw-w64 (x86_64). The win32 thread model links statically
# with no extra runtime DLL, so the .scr runs on a bare system.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(VEX_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
