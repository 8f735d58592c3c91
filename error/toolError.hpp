#pragma once

#include <stdexcept>

namespace tileport {

// A reason the picture cannot be made, said to the user as it stands.
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tileport
