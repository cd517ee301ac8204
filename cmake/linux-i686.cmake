# The 32-bit x86 Linux build, with Debian's cross compiler against the i386 multiarch libraries
# (tools/packages-test.txt). The programs run here: an amd64 kernel runs i386 binaries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
find_program(CMAKE_C_COMPILER i686-linux-gnu-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER i686-linux-gnu-g++ REQUIRED)
find_program(PKG_CONFIG_EXECUTABLE i686-linux-gnu-pkg-config REQUIRED)
