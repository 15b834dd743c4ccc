# The release folder: `cmake --build build --target package` makes
# quillby-<version>-linux-x86_64.tar.gz holding the staged game folder, a
# launcher and a desktop entry.
install(PROGRAMS ${QUILLBY_STAGE_DIR}/quillby DESTINATION .)
install(DIRECTORY ${QUILLBY_STAGE_DIR}/dat DESTINATION . PATTERN ".generated" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/setting/myset.dat DESTINATION setting)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/dist/quillby.sh ${CMAKE_SOURCE_DIR}/dist/install-desktop-entry.sh
        DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/dist/quillby.desktop.in ${CMAKE_SOURCE_DIR}/LICENSE
              ${CMAKE_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${QUILLBY_STAGE_DIR}/quillby.png DESTINATION .)

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME quillby)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "quillby-${PROJECT_VERSION}-linux-x86_64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
