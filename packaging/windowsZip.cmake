# The zip a Windows user unpacks: the three programs (linked statically by the toolchain file),
# the licence and the manuals as HTML, side by side, and the example group to convert first.
install(TARGETS tileport tileview tileconv RUNTIME DESTINATION .)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES examples/demo.map examples/demo.raw examples/demo.pal DESTINATION examples)
# The manuals as HTML need groff; without it the zip holds a note in their place.
find_program(GROFF groff)
set(manualsHtml)
if(GROFF)
  foreach(page tileport tileview tileconv)
    set(html ${PROJECT_BINARY_DIR}/doc/${page}.1.html)
    add_custom_command(OUTPUT ${html}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
      COMMAND ${GROFF} -man -Thtml ${PROJECT_SOURCE_DIR}/man/${page}.1 > ${html}
      DEPENDS man/${page}.1 VERBATIM)
    list(APPEND manualsHtml ${html})
  endforeach()
  add_custom_target(manualsHtml ALL DEPENDS ${manualsHtml})
else()
  message(WARNING "groff was not found: the zip will hold MANUALS.txt instead of the manual "
                  "pages as HTML (install groff, then configure again, to have them)")
  set(manualsHtml ${PROJECT_BINARY_DIR}/doc/MANUALS.txt)
  file(WRITE ${manualsHtml}
       "The manual pages as HTML, tileport.1.html, tileview.1.html and tileconv.1.html, are not\r\n"
       "in this zip: groff was missing where it was built. They are man/tileport.1,\r\n"
       "man/tileview.1 and man/tileconv.1 in the sources.\r\n")
endif()
install(FILES ${manualsHtml} DESTINATION .)
set(CPACK_PACKAGE_CONTACT "tileport developers <dev@tileport.invalid>")
set(CPACK_PACKAGE_NAME tileport)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
