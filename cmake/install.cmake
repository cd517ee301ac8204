# Where the Linux programs and their front ends' files go (GNUInstallDirs, so that a distribution's
# prefix and layout apply). The Debian package (debian/) installs through these same rules.
#   cmake --build build --target installable && cmake --install build --prefix DIR
# (tools/install does both.)
include(GNUInstallDirs)

set(VEX_LINUX_DIR ${CMAKE_SOURCE_DIR}/resources/linux)
set(VEX_LINUX_OUT ${CMAKE_BINARY_DIR}/linux)
# The AppStream id: the metainfo's file name and its <id>.
set(VEX_APPSTREAM_ID org.vexillantine.vexillantine)
# Screen-saver managers look for their hacks here, and for the hacks' settings descriptions in
# share/xscreensaver/config.
set(VEX_HACKDIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
set(VEX_HACK_CONFIGDIR ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
set(VEX_HACK_PATH ${CMAKE_INSTALL_FULL_LIBEXECDIR}/xscreensaver/vexillantine-hack)

# `installable` builds what the install copies, without the tests and benchmarks that the default
# target also builds. The first rule checks that all of it is there: an install from a tree where
# not all of it was built would otherwise stop halfway, some files copied and the rest missing.
# The check is written once every program is known (at the end of this file).
add_custom_target(installable)
set(VEX_INSTALL_CHECK ${VEX_LINUX_OUT}/install-check.cmake)
install(CODE "include(\"${VEX_INSTALL_CHECK}\")")

find_program(VEX_GZIP gzip REQUIRED)
# A program and its manual page (resources/linux/NAME.6), compressed as distributions keep them:
# no name or time in the gzip header, so the bytes do not depend on the build.
function(vex_install_program name destination)
  install(TARGETS ${name} RUNTIME DESTINATION ${destination})
  set(page ${VEX_LINUX_DIR}/${name}.6)
  set(out ${VEX_LINUX_OUT}/man6/${name}.6.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VEX_LINUX_OUT}/man6
    COMMAND ${VEX_GZIP} -9n -c ${page} > ${out}
    DEPENDS ${page}
    COMMENT "Compressing the manual page of ${name}")
  add_custom_target(man-${name} ALL DEPENDS ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  add_dependencies(installable ${name} man-${name})
  set_property(GLOBAL APPEND PROPERTY VEX_BUILT_FOR_INSTALL $<TARGET_FILE:${name}> ${out})
endfunction()

vex_install_program(vexillantine ${CMAKE_INSTALL_BINDIR})
vex_install_program(vexillantine-hack ${VEX_HACKDIR})
# The Wayland saver, where its libraries were found.
if(TARGET vexillantine-wayland)
  vex_install_program(vexillantine-wayland ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${VEX_LINUX_DIR}/vexillantine-hack.xml DESTINATION ${VEX_HACK_CONFIGDIR})
install(FILES ${VEX_LINUX_DIR}/vexillantine.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Front ends other than XScreenSaver (MATE's, Xfce's) list the hacks they can run from here.
configure_file(${VEX_LINUX_DIR}/vexillantine-hack.desktop.in
               ${VEX_LINUX_OUT}/vexillantine-hack.desktop @ONLY)
install(FILES ${VEX_LINUX_OUT}/vexillantine-hack.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
configure_file(${VEX_LINUX_DIR}/vexillantine.metainfo.xml.in
               ${VEX_LINUX_OUT}/${VEX_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${VEX_LINUX_OUT}/${VEX_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

get_property(VEX_BUILT GLOBAL PROPERTY VEX_BUILT_FOR_INSTALL)
list(JOIN VEX_BUILT "\" \"" VEX_QUOTED)
file(GENERATE OUTPUT ${VEX_INSTALL_CHECK} CONTENT "set(missing \"\")
foreach(built IN ITEMS \"${VEX_QUOTED}\")
  if(NOT EXISTS \"\${built}\")
    string(APPEND missing \"\n  \${built} has not been built\")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR \"Nothing was installed:\${missing}\nBuild what the install copies first: \"
                      \"cmake --build ${CMAKE_BINARY_DIR} --target installable (or run tools/install, \"
                      \"which does both).\")
endif()
")
