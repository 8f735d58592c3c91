# The version that a Debian changelog's first entry names ("name (version) ..."), and that line.
function(changelogVersion changelogFile packageName outVersion outTop)
  file(READ "${changelogFile}" text)
  string(REGEX MATCH "^[^\n]*" top "${text}")
  string(REGEX REPLACE "^${packageName} \\(([^)]*)\\).*" "\\1" version "${top}")
  set(${outVersion} "${version}" PARENT_SCOPE)
  set(${outTop} "${top}" PARENT_SCOPE)
endfunction()
