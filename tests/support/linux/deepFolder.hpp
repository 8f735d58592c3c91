#pragma once

#include "tests/support/scratchFolder.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace tileport {

// Folders nested deeper than one path can name from the top: made, used and removed a step
// at a time, through descriptors.
class DeepFolder {
public:
    DeepFolder(const std::filesystem::path& top, const std::vector<std::string>& steps);
    ~DeepFolder();
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    // The path of a name in the deepest folder, from the top.
    [[nodiscard]] std::string pathOf(const std::string& name) const { return relative_ + name; }
    void write(const std::string& name, const Bytes& bytes) const;
    [[nodiscard]] Bytes read(const std::string& name) const;
    // The names in the deepest folder, sorted.
    [[nodiscard]] std::vector<std::string> namesInside() const;

private:
    std::vector<int> levels_;
    std::vector<std::string> steps_;
    std::string relative_;
};

} // namespace tileport
