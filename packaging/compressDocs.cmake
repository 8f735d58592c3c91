# Run by CPack once it has installed the files to package, before it packs them. Debian keeps
# manual pages and changelogs compressed with gzip at its best (-9), with no name or time in the
# header (-n) so that the package is the same at every build; other packages keep them as
# installed. The Debian package also carries the changelog of the version it packages.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

function(stagedPath path outVariable)
  if(IS_ABSOLUTE "${path}")
    set(${outVariable} "${CPACK_TEMPORARY_DIRECTORY}${path}" PARENT_SCOPE)
  else()
    set(${outVariable} "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${path}" PARENT_SCOPE)
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/changelogVersion.cmake)
stagedPath("${CPACK_TILEPORT_CHANGELOG}" changelog)
changelogVersion("${changelog}" "${CPACK_PACKAGE_NAME}" version changelogTop)
if(NOT version STREQUAL CPACK_PACKAGE_VERSION)
  message(FATAL_ERROR "packaging/changelog begins with \"${changelogTop}\", not version "
    "${CPACK_PACKAGE_VERSION}: add an entry for the version being packaged")
endif()

find_program(GZIP gzip)
if(NOT GZIP)
  message(FATAL_ERROR "gzip is needed to build the Debian package, which keeps the manual pages "
    "and the changelog compressed: install gzip")
endif()
foreach(doc IN LISTS CPACK_TILEPORT_COMPRESSED_DOCS)
  stagedPath("${doc}" staged)
  if(NOT EXISTS "${staged}")
    message(FATAL_ERROR "${doc} is not among the files to package")
  endif()
  execute_process(COMMAND "${GZIP}" -9n "${staged}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${staged}: ${status}")
  endif()
endforeach()
