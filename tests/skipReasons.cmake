# Run by ctest once the tests are done: ctest shows a skipped test as "(Skipped)" alone, so this
# prints each skipped test's reason, as GoogleTest gave it, from the run's log.
#
#   cmake -DLOGS=build/Testing/Temporary -P tests/skipReasons.cmake
# Until ctest ends, its log of this run is LastTest.log.tmp; LastTest.log is the run before.
set(LOG "${LOGS}/LastTest.log.tmp")
if(NOT EXISTS "${LOG}")
  set(LOG "${LOGS}/LastTest.log")
endif()
if(NOT EXISTS "${LOG}")
  return()
endif()
# Only the lines of a skip: GoogleTest writes "FILE:LINE: Skipped", the reason's lines, then
# "[  SKIPPED ] NAME (N ms)". A reason line starting with "[" or "<" is not told apart from
# the log's own lines, and is left out.
file(STRINGS "${LOG}" lines REGEX "^([^[<].*|\\[ RUN      \\] .*|\\[  SKIPPED \\] .* \\([0-9]+ ms\\))$")
set(reasons "")
set(reason "")
set(inSkip FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^\\[ RUN      \\] ")
    set(inSkip FALSE)
    set(reason "")
  elseif(line MATCHES ":[0-9]+: Skipped$")
    set(inSkip TRUE)
  elseif(line MATCHES "^\\[  SKIPPED \\] (.*) \\([0-9]+ ms\\)$")
    if(inSkip)
      string(APPEND reasons "  ${CMAKE_MATCH_1}: ${reason}\n")
    endif()
    set(inSkip FALSE)
    set(reason "")
  elseif(inSkip AND NOT line STREQUAL "")
    if(reason STREQUAL "")
      set(reason "${line}")
    else()
      string(APPEND reason " ${line}")
    endif()
  endif()
endforeach()
if(NOT reasons STREQUAL "")
  message("Why the skipped tests did not run:\n${reasons}")
endif()
