# Writes one bitmap as a C++ byte array, without its 14-byte file header.
# cmake -DINPUT=<file.bmp> -DOUTPUT=<file.cpp> -DNAME=<symbol> -P embed.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
if(length LESS 28)
  message(FATAL_ERROR "${INPUT} is too short to be a bitmap")
endif()
string(SUBSTRING "${hex}" 0 4 magic)
if(NOT magic STREQUAL "424d")
  message(FATAL_ERROR "${INPUT} is not a BMP file")
endif()
string(SUBSTRING "${hex}" 28 -1 hex)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Break the array into lines of 32 bytes so the generated file stays readable.
string(REPEAT "0x..," 32 line)
string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
math(EXPR size "(${length} - 28) / 2")
file(WRITE "${OUTPUT}"
  "// Generated from ${INPUT}; do not edit.\n#include <cstddef>\n"
  "extern const unsigned char ${NAME}[];\nextern const std::size_t ${NAME}_size;\n"
  "alignas(4) const unsigned char ${NAME}[] = {\n${bytes}\n};\n"
  "const std::size_t ${NAME}_size = ${size};\n")
