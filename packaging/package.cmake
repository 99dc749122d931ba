# The Debian package "quillon": `cpack -G DEB` in a build directory
# (scripts/package.sh configures, builds and packs).
#
# Layout: the program, quillon-cli and libvaultix.so live together in the
# private directory /usr/lib/quillon, which is thus the program directory of
# both programs; /usr/bin holds relative symbolic links to them.
#   - Quillon loads libvaultix.so from its program directory first. The
#     program directory comes from /proc/self/exe, which names the real file
#     behind the link, so /usr/bin/Quillon finds /usr/lib/quillon/libvaultix.so.
#   - quillon-cli links the library with the run path $ORIGIN, which the
#     loader also takes from the real file.
#   - The library has no versioned SONAME and no other user: kept out of the
#     linker's public directories it is a private library of the package, not
#     a public one that would need its own package, symbols file and SONAME.
#   - The log falls back to the per-user data directory, since
#     /usr/lib/quillon is not writable by the operator.
# unlocker-sim needs no library and goes straight to /usr/bin.
if(NOT TARGET Quillon OR NOT TARGET vaultix OR NOT TARGET quillon-cli OR NOT TARGET unlocker-sim)
    message(STATUS "packaging: not every program is built here, no Debian package")
    return()
endif()

set(QUILLON_PACKAGE_NAME quillon)
set(QUILLON_PRIVATE_DIR lib/quillon)
set(QUILLON_DOC_DIR share/doc/${QUILLON_PACKAGE_NAME})
set(QUILLON_PACKAGE_OUT ${CMAKE_BINARY_DIR}/packaging)
set(QUILLON_PACKAGE_SRC ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS Quillon quillon-cli RUNTIME DESTINATION ${QUILLON_PRIVATE_DIR})
# A shared object that is loaded, not run: no executable bit.
install(TARGETS vaultix LIBRARY DESTINATION ${QUILLON_PRIVATE_DIR}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(TARGETS unlocker-sim RUNTIME DESTINATION bin)

file(MAKE_DIRECTORY ${QUILLON_PACKAGE_OUT}/bin)
foreach(program Quillon quillon-cli)
    file(CREATE_LINK ../${QUILLON_PRIVATE_DIR}/${program} ${QUILLON_PACKAGE_OUT}/bin/${program}
         SYMBOLIC)
    install(FILES ${QUILLON_PACKAGE_OUT}/bin/${program} DESTINATION bin)
endforeach()

install(FILES ${QUILLON_PACKAGE_SRC}/quillon.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/res/program.svg DESTINATION share/icons/hicolor/scalable/apps
    RENAME quillon.svg)

# Manual pages and the changelog go in compressed (gzip -n: no name or time
# stamp, so the package is the same on every build).
configure_file(${QUILLON_PACKAGE_SRC}/changelog.in ${QUILLON_PACKAGE_OUT}/changelog @ONLY)
set(QUILLON_GZIPPED)
foreach(source IN ITEMS
        ${QUILLON_PACKAGE_SRC}/Quillon.1
        ${QUILLON_PACKAGE_SRC}/unlocker-sim.1
        ${PROJECT_SOURCE_DIR}/tools/quillon-cli/quillon-cli.1
        ${QUILLON_PACKAGE_OUT}/changelog)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${QUILLON_PACKAGE_OUT}/${name}.gz
        COMMAND gzip -9nc ${source} > ${QUILLON_PACKAGE_OUT}/${name}.gz
        DEPENDS ${source} VERBATIM)
    list(APPEND QUILLON_GZIPPED ${QUILLON_PACKAGE_OUT}/${name}.gz)
endforeach()
add_custom_target(quillon_package_files ALL DEPENDS ${QUILLON_GZIPPED})
install(FILES ${QUILLON_PACKAGE_OUT}/Quillon.1.gz ${QUILLON_PACKAGE_OUT}/unlocker-sim.1.gz
              ${QUILLON_PACKAGE_OUT}/quillon-cli.1.gz
    DESTINATION share/man/man1)
install(FILES ${QUILLON_PACKAGE_OUT}/changelog.gz ${QUILLON_PACKAGE_SRC}/copyright
    DESTINATION ${QUILLON_DOC_DIR})
# A sample only: an active rule would apply to every matching device at once.
install(FILES ${QUILLON_PACKAGE_SRC}/70-quillon-unlocker.rules
    DESTINATION ${QUILLON_DOC_DIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/docs/USER_GUIDE.md DESTINATION ${QUILLON_DOC_DIR} OPTIONAL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/guide/ DESTINATION ${QUILLON_DOC_DIR}/guide
    OPTIONAL FILES_MATCHING PATTERN "*.png")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QUILLON_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "electronic-lock records of a handheld unlocker")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillon connects to a handheld lock unlocker attached by USB as a serial\n\
port, reads its record groups and lock records, takes records by hand or from\n\
an authorization-code file, writes them back and deletes groups, and keeps an\n\
operation log and a searchable history of every group it handled. quillon-cli does the same from a terminal or a script;\n\
unlocker-sim simulates an unlocker on a pseudo terminal for trials and tests.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillon developers <quillon@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The record history's archive: SQLite with upserts (3.24) and WAL; the
# libraries found by shlibdeps are added to this.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsqlite3-0 (>= 3.24)")
# quillon-cli needs libvaultix.so from the package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS usr/${QUILLON_PRIVATE_DIR})
# The interface's Chinese texts need a font that has them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
