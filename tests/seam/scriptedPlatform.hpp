#pragma once

#include "rewrite/platform.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The platform seam answered from memory, for tests of the rewrite's ladder: a script says how
// chosen calls answer (done, take the next way, an error) and what another program does after
// one; the rest is done on a small file system of folders and files.
namespace tileport::seam {

struct Node {
    bool folder = false;
    bool made = false; // made by the rewrite, not by the test
    std::vector<unsigned char> bytes;
    platform::Time modified;
    platform::Time changed;
    std::uint32_t mode = 0644;
    std::uint32_t owner = 1000;
    std::uint32_t group = 1000;
    std::uint64_t links = 0;
    // The file system the node is on, and the number it has there (0: the node's own).
    std::uint64_t device = 1;
    std::uint64_t number = 0;
    std::map<std::string, std::uint64_t> entries; // a folder's names, as it spells them
};

// Calls are named as in the seam; closeHandle is also matched as "closeHandle:new" (a file the
// rewrite made) and "closeHandle:old" (a file the test made), writeSome as "writeSome:unnamed"
// (a file with no name yet) and "writeSome:named".
struct Scripted {
    std::string call;
    int occurrence = 0; // the nth call of that name, 0 for every one
    std::optional<platform::Answer> answer; // instead of the call
    std::function<void()> after;            // another program's doing, once the call is made
};

struct Traced {
    std::string call;
    bool held; // whether signals were held when it was made
};

struct Open {
    std::uint64_t node = 0;
    std::int64_t position = 0;
};

using Entries = std::map<std::string, std::uint64_t>;

struct World {
    std::map<std::uint64_t, Node> nodes; // node 1 is the one folder, "."
    std::map<platform::Native, Open> open;
    std::vector<Scripted> script;
    std::vector<Traced> trace;
    bool copiesOnWrite = false;
    bool refusesRenames = false; // the folder is append-only or immutable
    std::size_t mostMoved = 0; // the most bytes one read or write moves, as a pipe or FUSE may; 0: all
    // The folder finds a name under any case of its ASCII letters, as FAT and exFAT do; a name
    // renamed or swapped onto one of another spelling takes the spelling given.
    bool ignoresCase = false;
    // Where it ignores case, each spelling of a name that is not the folder's own is numbered as
    // a file of its own, as exFAT through FUSE numbers them.
    bool numbersEachSpelling = false;
    std::map<std::string, std::uint64_t> spellingNumbers;
    // A rename over a file removes that file and leaves the one renamed under its own name, as
    // Windows's replace may (answered vacated).
    bool replacesHalfWay = false;
    std::int64_t room = std::int64_t{1} << 40;
    int holds = 0;

    World();
    // A file the test makes in the folder.
    std::uint64_t addFile(const std::string& name, std::vector<unsigned char> bytes, std::uint64_t links = 1);
    // The node the name finds, 0 for none.
    [[nodiscard]] std::uint64_t at(const std::string& name);
    // Another program's write: the bytes and a later modification time.
    void writeAsAnother(std::uint64_t node, std::vector<unsigned char> bytes, bool keepTimes = false);
    [[nodiscard]] platform::Time tick();

    platform::Native nextHandle = 10;
    std::uint64_t nextNode = 2;
    std::int64_t clock = 1'000'000'000; // nanoseconds
};

// The world the seam works on while a test runs; each test sets its own.
World& world();
void useWorld(World* world);

// A world the seam works on from its making to its end.
class WorldInUse {
public:
    WorldInUse() { useWorld(&world); }
    ~WorldInUse() { useWorld(nullptr); }
    WorldInUse(const WorldInUse&) = delete;
    WorldInUse& operator=(const WorldInUse&) = delete;

    World world;
};

// The entry the name finds in the folder: its own, or where the world ignores case, the one
// spelled otherwise.
Entries::iterator entryOf(Node& folder, const std::string& name);
// The number a status gives the file at index, found in the folder under name.
std::uint64_t numberUnder(Node& folder, const std::string& name, std::uint64_t index);

// Whether the calls were made in this order, among others.
[[nodiscard]] bool inOrder(const std::vector<Traced>& trace, const std::vector<std::string>& calls);

// The calls made, a held one marked with '*', for a failure's message.
[[nodiscard]] std::string traceOf(const std::vector<Traced>& trace);

} // namespace tileport::seam
