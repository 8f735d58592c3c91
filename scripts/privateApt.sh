# Sourced by the scripts that fetch Debian packages for another target. privateApt STATE ARCH
# sets the array aptIn to options under which apt-get keeps its package lists, its cache and an
# empty dpkg status in STATE, reading the machine's sources for ARCH (and their deb-src
# twins): the machine's own apt and dpkg are left alone, and only Debian's archive need be
# reachable.
privateApt() {
  local state=$1 arch=$2
  mkdir -p "$state/lists/partial" "$state/archives/partial" "$state/sources.list.d"
  : >"$state/status"
  # The same archives, for source packages too (apt-get source).
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    sed -e 's/^Types:.*/Types: deb deb-src/' "$file" >"$state/sources.list.d/$(basename "$file")"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n -e 's/^deb \(.*\)/deb \1\ndeb-src \1/p' /etc/apt/sources.list >"$state/sources.list"
  else
    : >"$state/sources.list"
  fi
  aptIn=(-o "APT::Architecture=$arch" -o "APT::Architectures::=$arch"
    -o "Dir::State=$state" -o "Dir::State::Lists=$state/lists" -o "Dir::State::status=$state/status"
    -o "Dir::Cache=$state" -o "Dir::Cache::archives=$state/archives"
    -o "Dir::Etc::SourceList=$state/sources.list" -o "Dir::Etc::SourceParts=$state/sources.list.d"
    -o "Debug::NoLocking=1" -o "APT::Install-Recommends=0")
  apt-get "${aptIn[@]}" update
}
