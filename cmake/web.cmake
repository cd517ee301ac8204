# The web build (preset web, emscripten): the game, the drawing layer and the sheets as one page
# in build-web/page/ (index.html, page.js, vexillantine.js and vexillantine.wasm, which holds the
# subset fonts; and wasm-inline.js, the same WebAssembly as a script, for a page opened from
# file://, which may fetch nothing), and vexillantine-digests.js for node.
# FreeType comes from Debian's source package (tools/web/freetype-source), built once into
# build-web/freetype/; emscripten's own ports are never used (they download).
include(ExternalProject)
find_program(VEX_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

set(VEX_FREETYPE_DIR ${CMAKE_BINARY_DIR}/freetype)
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/web/freetype-source ${VEX_FREETYPE_DIR}
                RESULT_VARIABLE freetype_source)
if(NOT freetype_source EQUAL 0)
  message(FATAL_ERROR "Debian's FreeType source could not be unpacked (tools/install-deps web)")
endif()
set(VEX_FREETYPE_LIBRARY ${VEX_FREETYPE_DIR}/install/lib/libfreetype.a)
ExternalProject_Add(freetype-web
  SOURCE_DIR ${VEX_FREETYPE_DIR}/source
  BINARY_DIR ${VEX_FREETYPE_DIR}/build
  INSTALL_DIR ${VEX_FREETYPE_DIR}/install
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR> -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON
             -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON
             -DFT_DISABLE_BROTLI=ON
  BUILD_BYPRODUCTS ${VEX_FREETYPE_LIBRARY})
add_library(vexfreetype INTERFACE)
add_dependencies(vexfreetype freetype-web)
target_include_directories(vexfreetype INTERFACE ${VEX_FREETYPE_DIR}/install/include/freetype2)
target_link_libraries(vexfreetype INTERFACE ${VEX_FREETYPE_LIBRARY})

# The fonts, subset to the characters of the game's strings; redone when a game source changes.
set(VEX_WEB_FONTS ${CMAKE_BINARY_DIR}/fonts)
file(GLOB_RECURSE VEX_GAME_TEXT_SOURCES CONFIGURE_DEPENDS
  src/game/*.[ch]* src/actors/*.[ch]* src/display/*.[ch]* src/player/*.[ch]* src/stage/*.[ch]*
  src/effects/*.[ch]* src/bosses/*.[ch]*)
add_custom_command(
  OUTPUT ${VEX_WEB_FONTS}/ipag.ttf ${VEX_WEB_FONTS}/ipam.ttf ${VEX_WEB_FONTS}/characters.txt
  COMMAND ${VEX_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/subset-fonts --root ${CMAKE_SOURCE_DIR}/src
          --out ${VEX_WEB_FONTS}
  DEPENDS ${VEX_GAME_TEXT_SOURCES} ${CMAKE_SOURCE_DIR}/tools/web/subset-fonts
          ${CMAKE_SOURCE_DIR}/tools/web/game_strings.py
  COMMENT "Subsetting the fonts to the game's characters"
  VERBATIM)
add_custom_target(vexwebfonts DEPENDS ${VEX_WEB_FONTS}/ipag.ttf ${VEX_WEB_FONTS}/ipam.ttf)

# The fonts in the WebAssembly's own file system.
set(VEX_WEB_LINK
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  "SHELL:--embed-file ${VEX_WEB_FONTS}/ipag.ttf@/fonts/ipag.ttf"
  "SHELL:--embed-file ${VEX_WEB_FONTS}/ipam.ttf@/fonts/ipam.ttf")

set(VEX_WEB_PAGE ${CMAKE_BINARY_DIR}/page)
add_executable(vexillantine-web src/platform/web/host.cpp src/platform/web/atan2.cpp
               src/platform/web/memory.cpp)
# The copy to the canvas's byte order, four pixels at a time (every current browser has SIMD).
set_source_files_properties(src/platform/web/host.cpp PROPERTIES COMPILE_OPTIONS -msimd128)
set_source_files_properties(src/platform/web/memory.cpp PROPERTIES COMPILE_OPTIONS -mbulk-memory)
add_dependencies(vexillantine-web vexwebfonts)
target_link_libraries(vexillantine-web PRIVATE vexgame vexgdi vexpixels vexresources)
set_target_properties(vexillantine-web PROPERTIES OUTPUT_NAME vexillantine
                      RUNTIME_OUTPUT_DIRECTORY ${VEX_WEB_PAGE})
target_link_options(vexillantine-web PRIVATE ${VEX_WEB_LINK} -sENVIRONMENT=web -sMODULARIZE=1
  -sEXPORT_NAME=Vexillantine
  "-sEXPORTED_FUNCTIONS=[_vex_start,_vex_paint,_vex_stop,_vex_pixels,_vex_shown,_vex_gentle,_vex_layout]")
set_property(TARGET vexillantine-web APPEND PROPERTY LINK_DEPENDS
             ${VEX_WEB_FONTS}/ipag.ttf ${VEX_WEB_FONTS}/ipam.ttf)
set(VEX_WEB_PAGE_FILES "")
foreach(file index.html page.js)
  add_custom_command(OUTPUT ${VEX_WEB_PAGE}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/src/platform/web/${file} ${VEX_WEB_PAGE}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/${file})
  list(APPEND VEX_WEB_PAGE_FILES ${VEX_WEB_PAGE}/${file})
endforeach()
add_custom_command(OUTPUT ${VEX_WEB_PAGE}/wasm-inline.js
  COMMAND ${VEX_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/inline-wasm ${VEX_WEB_PAGE}/vexillantine.wasm
          ${VEX_WEB_PAGE}/wasm-inline.js
  DEPENDS vexillantine-web ${CMAKE_SOURCE_DIR}/tools/web/inline-wasm
  VERBATIM)
add_custom_target(vexwebpage ALL DEPENDS ${VEX_WEB_PAGE_FILES} ${VEX_WEB_PAGE}/wasm-inline.js)

# The digests under node, to compare with the native program of the same name.
add_executable(vexillantine-digests src/platform/web/atan2.cpp src/platform/web/memory.cpp
               tools/render/digests.cpp tools/render/digest.cpp
               tools/render/run.cpp tools/render/trace.cpp)
add_dependencies(vexillantine-digests vexwebfonts)
target_include_directories(vexillantine-digests PRIVATE ${CMAKE_SOURCE_DIR}/tools/render)
target_link_libraries(vexillantine-digests PRIVATE vexgame vexgdi vexresources)
# In one file, since node's fetch cannot read a .wasm beside it.
target_link_options(vexillantine-digests PRIVATE ${VEX_WEB_LINK} -sSINGLE_FILE=1 -sENVIRONMENT=node
                    -sEXIT_RUNTIME=1)
set_property(TARGET vexillantine-digests APPEND PROPERTY LINK_DEPENDS
             ${VEX_WEB_FONTS}/ipag.ttf ${VEX_WEB_FONTS}/ipam.ttf)
