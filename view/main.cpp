#include "view/groupFiles.hpp"
#include "view/options.hpp"
#include "view/pngFile.hpp"
#include "view/render.hpp"
#include "view/viewError.hpp"

#include <cstdio>
#include <new>
#include <span>
#include <string>

namespace {

void say(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

int draw(const ViewOptions& options)
{
    try {
        const GroupFiles files = loadGroup(options.group);
        writePng(options.output, enlarge(drawScreen(files, options.layout, options.widthCells), options.scale));
        return 0;
    } catch (const ViewError& error) {
        say(stderr, "tileview: " + std::string(error.what()) + "\n");
    } catch (const std::bad_alloc&) {
        say(stderr, "tileview: not enough memory for the picture\n");
    }
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::span<const char* const> all(argv, static_cast<std::size_t>(argc));
    const std::string name = all.empty() ? "tileview" : all.front();
    const ViewCommand command = readViewOptions(all.empty() ? all : all.subspan(1));
    if (std::holds_alternative<ShowHelp>(command)) {
        say(stdout, viewHelp(name));
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (std::holds_alternative<ShowVersion>(command)) {
        say(stdout, std::string("tileview ") + TILEVIEW_VERSION + "\n");
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (const auto* error = std::get_if<UsageError>(&command)) {
        say(stderr, "tileview: " + error->message + "\nTry '" + name + " --help' for more information.\n");
        return 2;
    }
    return draw(std::get<ViewOptions>(command));
}
