# Where the Linux programs and their desktop files go (GNUInstallDirs, so that a distribution's
# prefix and layout apply), and the Debian package that CPack makes from the same rules:
#   cmake --install build --prefix DIR        cd build && cpack -G DEB
include(GNUInstallDirs)

set(VEX_LINUX_DIR ${CMAKE_SOURCE_DIR}/resources/linux)
# Screen-saver managers look for their hacks here, and for the hacks' settings descriptions in
# share/xscreensaver/config.
set(VEX_HACKDIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
set(VEX_HACK_CONFIGDIR ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)

install(TARGETS vexillantine RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vexillantine-hack RUNTIME DESTINATION ${VEX_HACKDIR})
if(TARGET vexillantine-wayland)
  install(TARGETS vexillantine-wayland RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${VEX_LINUX_DIR}/vexillantine-hack.xml DESTINATION ${VEX_HACK_CONFIGDIR})
install(FILES ${VEX_LINUX_DIR}/vexillantine.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${VEX_LINUX_DIR}/vexillantine.metainfo.xml
               ${CMAKE_BINARY_DIR}/linux/vexillantine.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/linux/vexillantine.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# One page for both programs, compressed as distributions keep them (no name or time in the
# header, so the bytes do not depend on the build); the hack's name points at it.
find_program(VEX_GZIP gzip REQUIRED)
set(VEX_MAN_OUT ${CMAKE_BINARY_DIR}/linux/man6)
add_custom_command(
  OUTPUT ${VEX_MAN_OUT}/vexillantine.6.gz ${VEX_MAN_OUT}/vexillantine-hack.6.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VEX_MAN_OUT}
  COMMAND ${VEX_GZIP} -9n -c ${VEX_LINUX_DIR}/vexillantine.6 > ${VEX_MAN_OUT}/vexillantine.6.gz
  COMMAND ${VEX_GZIP} -9n -c ${VEX_LINUX_DIR}/vexillantine-hack.6 >
          ${VEX_MAN_OUT}/vexillantine-hack.6.gz
  DEPENDS ${VEX_LINUX_DIR}/vexillantine.6 ${VEX_LINUX_DIR}/vexillantine-hack.6
  COMMENT "Compressing the manual page")
add_custom_target(vexman ALL DEPENDS ${VEX_MAN_OUT}/vexillantine.6.gz)
install(FILES ${VEX_MAN_OUT}/vexillantine.6.gz ${VEX_MAN_OUT}/vexillantine-hack.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The Wayland saver's page of its own, where the program is built.
if(TARGET vexillantine-wayland)
  add_custom_command(
    OUTPUT ${VEX_MAN_OUT}/vexillantine-wayland.6.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VEX_MAN_OUT}
    COMMAND ${VEX_GZIP} -9n -c ${VEX_LINUX_DIR}/vexillantine-wayland.6 >
            ${VEX_MAN_OUT}/vexillantine-wayland.6.gz
    DEPENDS ${VEX_LINUX_DIR}/vexillantine-wayland.6
    COMMENT "Compressing the Wayland saver's manual page")
  add_custom_target(vexwaylandman ALL DEPENDS ${VEX_MAN_OUT}/vexillantine-wayland.6.gz)
  install(FILES ${VEX_MAN_OUT}/vexillantine-wayland.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# The Debian package. Run-time dependencies come from the libraries the programs link against
# (dpkg-shlibdeps), plus the fonts the game's text asks for by name.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexillantine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vexillantine authors")
set(CPACK_PACKAGE_CONTACT "The Vexillantine authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "vertical shooting game that plays itself, as a screen saver")
set(CPACK_PACKAGE_DESCRIPTION
    "An autopilot flies a winged angel through an endless cycle of five rounds of waves and
bosses. The package holds the full-screen saver (vexillantine), the saver for Wayland sessions
(vexillantine-wayland) and a hack for screen-saver managers such as XScreenSaver
(vexillantine-hack), with its settings description, a desktop entry, icons and manual pages.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver, swayidle")
include(CPack)
