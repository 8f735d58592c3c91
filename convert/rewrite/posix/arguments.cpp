#include "convert/rewrite/arguments.hpp"

namespace tileport {

// A POSIX system gives the bytes as they were typed.
Utf8Arguments::Utf8Arguments(int argc, char* argv[])
    : pointers_(argv, argv + argc)
{
}

} // namespace tileport
