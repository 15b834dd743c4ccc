# The release packages: `cmake --build build --target package` makes
#  - build/package/quillby-<version>-linux-x86_64.tar.gz: the staged game folder
#    with a launcher, a desktop entry, the icon and its own README, to unpack
#    anywhere;
#  - build/package/quillby_<version>_<arch>.deb: the program in /usr/lib/games,
#    the data tree and default settings in /usr/share/games, the launcher in
#    /usr/games, the desktop entry and icon, and dependencies found from the
#    libraries the program links.
# Each is made from its own install component; dist/cpack-generator.cmake picks
# the one of the generator at work.

# ---- The tarball: one folder, played where it is unpacked ---------------------
install(PROGRAMS ${QUILLBY_STAGE_DIR}/quillby DESTINATION . COMPONENT tarball)
install(DIRECTORY ${QUILLBY_STAGE_DIR}/dat DESTINATION . COMPONENT tarball PATTERN ".generated" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/setting/myset.dat DESTINATION setting COMPONENT tarball)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/dist/quillby.sh ${CMAKE_SOURCE_DIR}/dist/install-desktop-entry.sh
        DESTINATION . COMPONENT tarball)
install(FILES ${CMAKE_SOURCE_DIR}/dist/quillby.desktop.in ${CMAKE_SOURCE_DIR}/LICENSE
              ${QUILLBY_STAGE_DIR}/quillby.png DESTINATION . COMPONENT tarball)
install(FILES ${CMAKE_SOURCE_DIR}/dist/README.md DESTINATION . COMPONENT tarball)

# ---- The Debian package: shared files, a game folder per user -------------------
install(PROGRAMS ${QUILLBY_STAGE_DIR}/quillby DESTINATION lib/games/quillby COMPONENT deb)
install(DIRECTORY ${QUILLBY_STAGE_DIR}/dat DESTINATION share/games/quillby COMPONENT deb
        PATTERN ".generated" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/setting/myset.dat DESTINATION share/games/quillby/setting COMPONENT deb)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/dist/debian/quillby DESTINATION games COMPONENT deb)
install(FILES ${CMAKE_SOURCE_DIR}/dist/debian/quillby.desktop DESTINATION share/applications COMPONENT deb)
install(FILES ${QUILLBY_STAGE_DIR}/quillby.png DESTINATION share/icons/hicolor/128x128/apps COMPONENT deb)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/doc/quillby RENAME copyright COMPONENT deb)

set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_NAME quillby)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Side-view volleyball with animal characters")
set(CPACK_PACKAGE_CONTACT "The Quillby developers <quillby@localhost>")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/dist/cpack-generator.cmake)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_PACKAGE_FILE_NAME "quillby-${PROJECT_VERSION}-linux-x86_64")

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The game draws its frame-rate readout with this font, opened by its path.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
