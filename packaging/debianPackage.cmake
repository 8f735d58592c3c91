# What a Linux install holds and how the Debian package is made of it (cpack -G DEB).
include(GNUInstallDirs)
install(TARGETS tileport tileview tileconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(CPACK_PACKAGE_CONTACT "tileport developers <dev@tileport.invalid>")

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  LICENSE packaging/changelog packaging/description.txt)

# The licence as Debian reads it (machine-readable copyright format), made from LICENSE.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licenceHolder REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) " "" licenceHolder "${licenceHolder}")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licenceText)
string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" licenceText "${licenceText}")
string(REGEX REPLACE "\n+$" "" licenceText "${licenceText}")
string(REGEX REPLACE "\n\n" "\n.\n" licenceText "${licenceText}")
string(REPLACE "\n" "\n " licenceText " ${licenceText}")
configure_file(packaging/copyright.in ${PROJECT_BINARY_DIR}/doc/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages and the changelog are installed as they are; the Debian package compresses them
# (packaging/compressDocs.cmake), as Debian keeps them.
install(FILES man/tileport.1 man/tileview.1 man/tileconv.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A snapshot or patched build may carry another version than the changelog's first entry: it
# configures and builds, and only the Debian package refuses it.
include(packaging/changelogVersion.cmake)
changelogVersion(${PROJECT_SOURCE_DIR}/packaging/changelog tileport version changelogTop)
if(NOT version STREQUAL PROJECT_VERSION)
  message(WARNING "packaging/changelog begins with \"${changelogTop}\", not version ${PROJECT_VERSION}: "
    "the Debian package (cpack -G DEB) will not be built until its first entry names this version")
endif()
find_program(GZIP gzip)
if(NOT GZIP)
  message(WARNING "gzip not found: everything builds and installs, but the Debian package "
    "(cpack -G DEB) needs gzip to compress the manual pages and the changelog")
endif()

set(CPACK_PACKAGE_NAME tileport)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert Game Boy Advance background graphics to WonderSwan Color layouts")
file(READ ${PROJECT_SOURCE_DIR}/packaging/description.txt CPACK_PACKAGE_DESCRIPTION)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/compressDocs.cmake)
# Where compressDocs.cmake finds the files, under the packaging prefix.
set(CPACK_TILEPORT_COMPRESSED_DOCS
  ${CMAKE_INSTALL_MANDIR}/man1/tileport.1 ${CMAKE_INSTALL_MANDIR}/man1/tileview.1
  ${CMAKE_INSTALL_MANDIR}/man1/tileconv.1 ${CMAKE_INSTALL_DOCDIR}/changelog)
set(CPACK_TILEPORT_CHANGELOG ${CMAKE_INSTALL_DOCDIR}/changelog)
