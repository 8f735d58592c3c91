# The zip a Windows user unpacks: the three programs (linked statically by the toolchain file),
# the licence and the manuals as HTML, side by side.
install(TARGETS tileport tileview tileconv RUNTIME DESTINATION .)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
find_program(GROFF groff REQUIRED)
set(manualsHtml)
foreach(page tileport tileview tileconv)
  set(html ${PROJECT_BINARY_DIR}/doc/${page}.1.html)
  add_custom_command(OUTPUT ${html}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
    COMMAND ${GROFF} -man -Thtml ${PROJECT_SOURCE_DIR}/man/${page}.1 > ${html}
    DEPENDS man/${page}.1 VERBATIM)
  list(APPEND manualsHtml ${html})
endforeach()
add_custom_target(manualsHtml ALL DEPENDS ${manualsHtml})
install(FILES ${manualsHtml} DESTINATION .)
set(CPACK_PACKAGE_CONTACT "tileport developers <dev@tileport.invalid>")
set(CPACK_PACKAGE_NAME tileport)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
