#include "tileport/stages.hpp"

#include "convert/converters.hpp"

#include <array>
#include <cstdio>
#include <string_view>

namespace tileport {

namespace {

struct Stage {
    std::deque<std::string> WorkQueues::*queue;
    std::string_view progressBeforeName;
    void (*convert)(const std::string&, FolderCache&);
};

constexpr std::array<Stage, 3> stages{{
    {&WorkQueues::maps, "Converting map file ", &fixMap},
    {&WorkQueues::tiles, "Converting tileset file ", &fixTiles},
    {&WorkQueues::palettes, "Converting palette file ", &fixPalette},
}};

constexpr std::string_view progressAfterName = "...   ";

void put(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Flushed before the converter starts, so the line shows which file is being worked on
// and an error message completes it.
void announce(const Stage& stage, const std::string& name)
{
    put(stage.progressBeforeName);
    put(name);
    put(progressAfterName);
    std::fflush(stdout);
}

} // namespace

void runStages(WorkQueues& queues)
{
    FolderCache folders;
    for (const Stage& stage : stages) {
        auto& queue = queues.*stage.queue;
        while (!queue.empty()) {
            announce(stage, queue.front());
            stage.convert(queue.front(), folders);
            put("Success.\n");
            queue.pop_front();
        }
    }
}

} // namespace tileport
