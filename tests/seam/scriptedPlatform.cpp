#include "tests/seam/scriptedPlatform.hpp"

#include "rewrite/signals.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iterator>
#include <utility>

namespace tileport::seam {

namespace {

// Not owned: useWorld only stores the pointer, so the World must stay alive until another takes
// its place.
World* current = nullptr;

using platform::Answer;
using platform::Native;
using platform::Step;

constexpr Answer failedWith(int error) { return {Step::failed, error}; }
// As a platform answers an error whose meaning the module acts on: classified for the call.
Answer answerOf(platform::Call call, int error) { return platform::classify(call, error); }

// Calls made so far, under plain and qualified names alike. They sit outside the World, which is
// why useWorld has to clear them for numbering to start again.
std::map<std::string, int>& counts()
{
    static std::map<std::string, int> made;
    return made;
}

// Traces the call; a scripted answer takes its place, else body makes it; then what another
// program does after it.
template <typename Body>
Answer call(const std::string& name, Body body, const std::string& qualified = {})
{
    World& w = world();
    // Traced before the body runs, so the trace keeps the order in which calls began and shows
    // whether signals were held at that moment.
    w.trace.push_back({name, w.holds > 0});
    // The first call is number 1, which leaves occurrence 0 free to mean every call of that name.
    const int nth = ++counts()[name];
    const int nthQualified = qualified.empty() ? 0 : ++counts()[qualified];
    // Plain and qualified names are numbered apart: if the third closeHandle is the first on an
    // old file, both "closeHandle" with occurrence 3 and "closeHandle:old" with occurrence 1 match
    // it.
    const auto matches = [&](const Scripted& s) {
        return (s.call == name && (s.occurrence == 0 || s.occurrence == nth)) ||
               (!qualified.empty() && s.call == qualified && (s.occurrence == 0 || s.occurrence == nthQualified));
    };
    std::optional<Answer> answer;
    // No break here, so when several entries with an answer match, the last one in the script
    // wins.
    for (const Scripted& s : w.script)
        if (matches(s) && s.answer)
            answer = s.answer;
    // With a scripted answer the body is skipped entirely: the World stays unchanged, and whatever
    // the body would have stored in the caller's variables is not stored.
    if (!answer)
        answer = body();
    // Each matching after runs, whether the answer was scripted or made and whether it succeeded
    // or failed. The caller gets its answer only once these changes are in the World.
    for (const Scripted& s : w.script)
        if (matches(s) && s.after)
            s.after();
    return *answer;
}

// Gives null for a handle that is not open. Nodes are not erased when their last name goes, so the
// index of an open handle still finds its node.
Node* nodeOf(Native handle)
{
    const auto found = world().open.find(handle);
    return found == world().open.end() ? nullptr : &world().nodes.at(found->second.node);
}

// Null stands both for an unknown handle and for one open on a file; callers answer EBADF in
// either case.
Node* folderOf(Native handle)
{
    Node* node = nodeOf(handle);
    return node != nullptr && node->folder ? node : nullptr;
}

// Handles count upwards and are not reused, so a closed one stays unknown instead of reaching a
// later file. Each opening gets its own position, starting at 0, even on the same node.
Native openNode(std::uint64_t node)
{
    const Native handle = world().nextHandle++;
    world().open[handle] = {node, 0};
    return handle;
}

// One tick serves both times, so they are equal after a write and later than those of earlier
// changes.
void touch(Node& node)
{
    node.modified = node.changed = world().tick();
}

platform::FileStatus statusOfNode(std::uint64_t index, const Node& node)
{
    platform::FileStatus status;
    status.device = node.device;
    status.index = node.number != 0 ? node.number : index;
    status.size = static_cast<std::int64_t>(node.bytes.size());
    status.modified = node.modified;
    status.changed = node.changed;
    status.kind = node.folder ? platform::Kind::folder : platform::Kind::regular;
    status.mode = node.mode;
    status.owner = node.owner;
    status.group = node.group;
    status.links = node.links;
    status.blockSize = 4096;
    return status;
}

// Adds no entry and sets no link count; that is left to the caller. The made mark is what lets
// closeHandle tell these nodes from those of addFile.
std::uint64_t makeNode(std::uint32_t mode)
{
    const std::uint64_t index = world().nextNode++;
    Node& node = world().nodes[index];
    node.made = true;
    // Keeps the permission bits and drops the file type: 0100644 becomes 0644.
    node.mode = mode & 07777;
    touch(node);
    return index;
}

// The name takes the node, spelled as given, in place of any entry it finds.
void putAs(Node& folder, const std::string& name, std::uint64_t index)
{
    // Erasing first matters when case is ignored: assigning through the found entry would keep its
    // old spelling. Link counts are left alone, which suits exchange, where both nodes keep a
    // name.
    if (const auto found = entryOf(folder, name); found != folder.entries.end())
        folder.entries.erase(found);
    folder.entries[name] = index;
}

// Takes away the name and one link but leaves the node itself, so handles open on it can still
// read and write its bytes. A missing name is ignored.
void unlink(Node& folder, const std::string& name)
{
    const auto found = entryOf(folder, name);
    if (found == folder.entries.end())
        return;
    --world().nodes.at(found->second).links;
    folder.entries.erase(found);
}

// Serves both directions: a non-null into means read, otherwise from is written. The offset is the
// caller's, and no handle position is moved here.
Answer transferAt(Native file, unsigned char* into, const unsigned char* from, std::size_t size, std::int64_t offset,
                  std::size_t& moved)
{
    Node* node = nodeOf(file);
    if (node == nullptr || node->folder)
        return failedWith(EBADF);
    std::vector<unsigned char>& bytes = node->bytes;
    const auto at = static_cast<std::size_t>(offset);
    // Forces short transfers: with mostMoved 7, a request for 100 bytes moves 7 and reports 7, so
    // the caller must loop. Zero means no cap.
    if (world().mostMoved != 0)
        size = std::min(size, world().mostMoved);
    if (into != nullptr) {
        // A read stops at the end of the file: 10 bytes, offset 8 and size 5 give 2. At the end or
        // beyond it the answer is still a success, with 0 moved.
        moved = at >= bytes.size() ? 0 : std::min(size, bytes.size() - at);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), moved, into);
        return platform::answered;
    }
    // A write past the end grows the file first, and resize fills any gap with zeros: 4 bytes
    // written at offset 10 of a 6-byte file leave 14 bytes, with zeros at 6 to 9.
    if (bytes.size() < at + size)
        bytes.resize(at + size);
    std::copy_n(from, size, bytes.begin() + static_cast<std::ptrdiff_t>(at));
    moved = size;
    touch(*node);
    return platform::answered;
}

Answer byPosition(Native file, unsigned char* into, const unsigned char* from, std::size_t size, std::size_t& moved)
{
    const auto found = world().open.find(file);
    if (found == world().open.end())
        return failedWith(EBADF);
    const Answer answer = transferAt(file, into, from, size, found->second.position, moved);
    // Advances by what was really moved, not by what was asked, so the next call carries on
    // correctly after a short transfer.
    if (answer.ok())
        found->second.position += static_cast<std::int64_t>(moved);
    return answer;
}

Answer lookUp(Native folder, const std::string& name, std::uint64_t& index)
{
    Node* in = folderOf(folder);
    if (in == nullptr)
        return failedWith(EBADF);
    const auto found = entryOf(*in, name);
    if (found == in->entries.end())
        return answerOf(platform::Call::lookUp, ENOENT);
    index = found->second;
    return platform::answered;
}

// The folder whose entry the folder is, the way ".." leads: "." is the root, above itself; a
// folder no other lists is gone, as a removed folder's ".." is.
Answer parentOf(std::uint64_t index, std::uint64_t& above)
{
    if (index == 1) {
        above = 1;
        return platform::answered;
    }
    for (const auto& [number, node] : world().nodes)
        if (node.folder && std::any_of(node.entries.begin(), node.entries.end(),
                                       [index](const auto& entry) { return entry.second == index; })) {
            above = number;
            return platform::answered;
        }
    return answerOf(platform::Call::lookUp, ENOENT);
}

} // namespace

// Node 1 is the one folder set up here; addFile, at and openFolder all rely on that index.
World::World()
{
    nodes[1].folder = true;
    nodes[1].links = 2;
}

// Each call moves the clock by a little over a millisecond, then splits it into seconds and
// nanoseconds: from 999,999,999 it goes to 1,001,000,002, returned as 1 and 1,000,002. Two changes
// therefore get different times.
platform::Time World::tick()
{
    clock += 1'000'003;
    return {clock / 1'000'000'000, clock % 1'000'000'000};
}

// The link count is taken as given, so a file can claim several links though only one entry is
// made for it.
std::uint64_t World::addFile(const std::string& name, std::vector<unsigned char> bytes, std::uint64_t links)
{
    const std::uint64_t index = nextNode++;
    Node& node = nodes[index];
    node.bytes = std::move(bytes);
    node.links = links;
    node.modified = node.changed = tick();
    nodes[1].entries[name] = index;
    return index;
}

// Returns 0 when the name is absent, which callers test as "not found", so no node may have index
// 0.
std::uint64_t World::at(const std::string& name)
{
    const auto found = entryOf(nodes.at(1), name);
    return found == nodes.at(1).entries.end() ? 0 : found->second;
}

// An exact spelling wins even when case is ignored; only then is the first entry that differs in
// case alone taken. Returns the end iterator when nothing fits.
Entries::iterator entryOf(Node& folder, const std::string& name)
{
    const auto found = folder.entries.find(name);
    if (found != folder.entries.end() || !world().ignoresCase)
        return found;
    return std::find_if(folder.entries.begin(), folder.entries.end(), [&name](const auto& entry) {
        return std::equal(entry.first.begin(), entry.first.end(), name.begin(), name.end(), [](char a, char b) {
            // The casts are needed because tolower is undefined for negative char values other
            // than EOF.
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    });
}

std::uint64_t numberUnder(Node& folder, const std::string& name, std::uint64_t index)
{
    if (!world().numbersEachSpelling || folder.entries.count(name) != 0)
        return index;
    std::map<std::string, std::uint64_t>& numbers = world().spellingNumbers;
    return numbers.emplace(name, 1'000'000 + numbers.size()).first->second;
}

// Changes the file without going through call, so it is neither traced nor counted. With keepTimes
// the times stay as they were, and only the bytes, and perhaps the size, show the change.
void World::writeAsAnother(std::uint64_t index, std::vector<unsigned char> bytes, bool keepTimes)
{
    Node& node = nodes.at(index);
    node.bytes = std::move(bytes);
    if (!keepTimes)
        node.modified = node.changed = tick();
}

World& world()
{
    return *current;
}

void useWorld(World* w)
{
    current = w;
    counts().clear();
}

bool inOrder(const std::vector<Traced>& trace, const std::vector<std::string>& calls)
{
    auto at = trace.begin();
    for (const std::string& call : calls) {
        at = std::find_if(at, trace.end(), [&](const Traced& t) { return t.call == call; });
        if (at == trace.end())
            return false;
        ++at;
    }
    return true;
}

std::string traceOf(const std::vector<Traced>& trace)
{
    std::string text;
    for (const Traced& t : trace)
        text += t.call + (t.held ? "* " : " ");
    return text;
}

} // namespace tileport::seam

namespace tileport::platform {

using seam::call;
using seam::world;

Answer closeHandle(Native handle) noexcept
{
    // The kind is worked out before call, since the body erases the handle and the node could no
    // longer be found through it. An unknown handle goes under the folder name.
    const seam::Node* node = seam::nodeOf(handle);
    const std::string kind = node == nullptr || node->folder ? "closeHandle:folder"
                             : node->made                    ? "closeHandle:new"
                                                             : "closeHandle:old";
    return call("closeHandle", [&] {
        return world().open.erase(handle) == 1 ? answered : seam::failedWith(EBADF);
    }, kind);
}

Answer reportLateWrites(Native)
{
    return call("reportLateWrites", [&] { return answered; });
}

Answer readSome(Native file, unsigned char* data, std::size_t size, std::size_t& moved)
{
    return call("readSome", [&] { return seam::byPosition(file, data, nullptr, size, moved); });
}

Answer writeSome(Native file, const unsigned char* data, std::size_t size, std::size_t& moved)
{
    const seam::Node* node = seam::nodeOf(file);
    // Judged by the link count at this moment, so one file moves from "writeSome:unnamed" to
    // "writeSome:named" once nameUnnamed has given it a link.
    const std::string kind = node != nullptr && node->links == 0 ? "writeSome:unnamed" : "writeSome:named";
    return call("writeSome", [&] { return seam::byPosition(file, nullptr, data, size, moved); }, kind);
}

Answer readSomeAt(Native file, unsigned char* data, std::size_t size, std::int64_t offset, std::size_t& moved)
{
    return call("readSomeAt", [&] { return seam::transferAt(file, data, nullptr, size, offset, moved); });
}

Answer writeSomeAt(Native file, const unsigned char* data, std::size_t size, std::int64_t offset, std::size_t& moved)
{
    return call("writeSomeAt", [&] { return seam::transferAt(file, nullptr, data, size, offset, moved); });
}

Answer truncate(Native file, std::int64_t size)
{
    return call("truncate", [&] {
        seam::Node* node = seam::nodeOf(file);
        if (node == nullptr)
            return seam::failedWith(EBADF);
        // Works both ways: a smaller size cuts the bytes off, a larger one adds zeros.
        node->bytes.resize(static_cast<std::size_t>(size));
        seam::touch(*node);
        return answered;
    });
}

Answer withinSizeLimit(std::int64_t, bool& within)
{
    // Set outside the body, so the caller's variable has a value even when a scripted answer takes
    // the body's place.
    within = true;
    return call("withinSizeLimit", [] { return answered; });
}

Answer inHole(Native, std::int64_t, bool& hole)
{
    hole = false;
    return call("inHole", [] { return answered; });
}

Answer allocate(Native file, std::int64_t size)
{
    return call("allocate", [&] {
        seam::Node* node = seam::nodeOf(file);
        if (node == nullptr)
            return seam::failedWith(EBADF);
        // Only grows: 4 bytes with a size of 10 gain six zeros, while a file of 20 keeps its bytes
        // and its times.
        if (node->bytes.size() < static_cast<std::size_t>(size)) {
            node->bytes.resize(static_cast<std::size_t>(size));
            seam::touch(*node);
        }
        return answered;
    });
}

Answer overwritingNeedsRoom(Native, bool& needsRoom)
{
    return call("overwritingNeedsRoom", [&] {
        needsRoom = world().copiesOnWrite;
        return answered;
    });
}

Answer freeRoom(Native, std::int64_t& bytes)
{
    bytes = world().room;
    return call("freeRoom", [] { return answered; });
}

Answer cloneInto(Native target, Native source)
{
    return call("cloneInto", [&] {
        seam::Node* to = seam::nodeOf(target);
        const seam::Node* from = seam::nodeOf(source);
        if (to == nullptr || from == nullptr)
            return seam::failedWith(EBADF);
        // Without copiesOnWrite the answer is nextWay, not failed, and the target stays untouched.
        if (!world().copiesOnWrite)
            return Answer{Step::nextWay, EOPNOTSUPP};
        // Overwrites up to the shorter length, then appends the rest: a source of 10 bytes and a
        // target of 4 give 4 and then 6. A longer target shrinks, so the result always has the
        // source's length.
        to->bytes.assign(from->bytes.begin(), from->bytes.begin() +
                                                  static_cast<std::ptrdiff_t>(std::min(from->bytes.size(), to->bytes.size())));
        to->bytes.insert(to->bytes.end(), from->bytes.begin() + static_cast<std::ptrdiff_t>(to->bytes.size()),
                         from->bytes.end());
        seam::touch(*to);
        return answered;
    });
}

void prefault(unsigned char*, std::size_t)
{
    // Traced directly because there is no Answer to script; it is not counted either.
    world().trace.push_back({"prefault", world().holds > 0});
}

void startWriteback(Native) {}

// Bytes are in the World as soon as they are written, so this only marks its place in the trace,
// where the order of calls can be checked, and offers a point for scripting.
Answer flush(Native)
{
    return call("flush", [] { return answered; });
}

Answer giveIdentity(Native, const FileStatus& status, Native copy)
{
    return call("giveIdentity", [&] {
        seam::Node* node = seam::nodeOf(copy);
        if (node == nullptr)
            return seam::failedWith(EBADF);
        // Does not touch the node, so giving mode, owner and group leaves both times as they were.
        node->mode = status.mode;
        node->owner = status.owner;
        node->group = status.group;
        return answered;
    });
}

Answer saveTaken(Native, const FileStatus& status, TakenByWriting& taken)
{
    taken.mode = status.mode;
    return call("saveTaken", [] { return answered; });
}

Answer giveBackTaken(Native, const TakenByWriting&)
{
    return call("giveBackTaken", [] { return answered; });
}

void withdrawTaken(Native, const TakenByWriting&) {}

// Built from the number alone, so the text does not vary with system or locale: 2 gives "error 2".
std::string errorText(int error)
{
    return "error " + std::to_string(error);
}

Native standardOutput() noexcept
{
    return 1;
}

Answer createUnnamed(Native folder, std::uint32_t mode, Native& file)
{
    return call("createUnnamed", [&] {
        if (seam::folderOf(folder) == nullptr)
            return seam::failedWith(EBADF);
        file = seam::openNode(seam::makeNode(mode));
        return answered;
    });
}

Answer createNamed(Native folder, const std::string& name, std::uint32_t mode, Native& file)
{
    return call("createNamed", [&] {
        seam::Node* in = seam::folderOf(folder);
        if (in == nullptr)
            return seam::failedWith(EBADF);
        if (seam::entryOf(*in, name) != in->entries.end())
            return seam::answerOf(Call::createFile, EEXIST);
        const std::uint64_t index = seam::makeNode(mode);
        world().nodes.at(index).links = 1;
        in->entries[name] = index;
        file = seam::openNode(index);
        return answered;
    });
}

Answer makeFolder(Native folder, const std::string& name)
{
    return call("makeFolder", [&] {
        seam::Node* in = seam::folderOf(folder);
        if (in == nullptr)
            return seam::failedWith(EBADF);
        if (seam::entryOf(*in, name) != in->entries.end())
            return classify(Call::createFile, EEXIST);
        const std::uint64_t index = seam::makeNode(0755);
        world().nodes.at(index).folder = true;
        world().nodes.at(index).links = 1;
        in->entries[name] = index;
        return answered;
    });
}

Answer nameUnnamed(Native file, Native folder, const std::string& name)
{
    return call("nameUnnamed", [&] {
        seam::Node* in = seam::folderOf(folder);
        const auto open = world().open.find(file);
        if (in == nullptr || open == world().open.end())
            return seam::failedWith(EBADF);
        if (seam::entryOf(*in, name) != in->entries.end())
            return seam::answerOf(Call::nameFile, EEXIST);
        in->entries[name] = open->second.node;
        ++world().nodes.at(open->second.node).links;
        return answered;
    });
}

Answer exchange(Native folder, const std::string& from, const std::string& to)
{
    return call("exchange", [&] {
        seam::Node* in = seam::folderOf(folder);
        if (in == nullptr)
            return seam::failedWith(EBADF);
        const auto source = seam::entryOf(*in, from);
        const auto target = seam::entryOf(*in, to);
        if (source == in->entries.end() || target == in->entries.end())
            return seam::answerOf(Call::exchange, ENOENT);
        const std::uint64_t moved = source->second;
        const std::uint64_t displaced = target->second;
        seam::putAs(*in, from, displaced);
        seam::putAs(*in, to, moved);
        return answered;
    });
}

Answer renameOver(Native folder, const std::string& from, const std::string& to)
{
    return call("renameOver", [&] {
        seam::Node* in = seam::folderOf(folder);
        if (in == nullptr)
            return seam::failedWith(EBADF);
        const auto source = seam::entryOf(*in, from);
        if (source == in->entries.end())
            return seam::failedWith(ENOENT);
        if (world().replacesHalfWay && seam::entryOf(*in, to) != in->entries.end()) {
            seam::unlink(*in, to);
            return Answer{Step::vacated, EIO};
        }
        const std::uint64_t index = source->second;
        in->entries.erase(source);
        seam::unlink(*in, to);
        in->entries[to] = index;
        return answered;
    });
}

Answer renameToFree(Native folder, const std::string& from, const std::string& to)
{
    return call("renameToFree", [&] {
        seam::Node* in = seam::folderOf(folder);
        if (in == nullptr)
            return seam::failedWith(EBADF);
        // The target is checked first, so a taken name gives EEXIST even when the source is
        // missing too.
        if (seam::entryOf(*in, to) != in->entries.end())
            return seam::failedWith(EEXIST);
        const auto source = seam::entryOf(*in, from);
        if (source == in->entries.end())
            return seam::failedWith(ENOENT);
        const std::uint64_t index = source->second;
        in->entries.erase(source);
        in->entries[to] = index;
        return answered;
    });
}

Answer linkAs(Native folder, const std::string& from, const std::string& to)
{
    return call("linkAs", [&] {
        std::uint64_t index = 0;
        if (const Answer found = seam::lookUp(folder, from, index); !found.ok())
            return found;
        seam::Node* in = seam::folderOf(folder);
        if (seam::entryOf(*in, to) != in->entries.end())
            return seam::answerOf(Call::nameFile, EEXIST);
        in->entries[to] = index;
        ++world().nodes.at(index).links;
        return answered;
    });
}

Answer remove(Native folder, const std::string& name)
{
    return call("remove", [&] {
        seam::Node* in = seam::folderOf(folder);
        if (in == nullptr)
            return seam::failedWith(EBADF);
        if (seam::entryOf(*in, name) == in->entries.end())
            return seam::failedWith(ENOENT);
        seam::unlink(*in, name);
        return answered;
    });
}

Answer refusesRenames(Native, bool& refuses)
{
    return call("refusesRenames", [&] {
        refuses = world().refusesRenames;
        return answered;
    });
}

Answer randomBytes(std::span<unsigned char> bytes)
{
    // Counts on through the whole process, and useWorld does not reset it, so the values depend on
    // earlier calls. They run 0, 1, 2 and so on, and repeat after 256 bytes.
    static unsigned char next = 0;
    for (unsigned char& byte : bytes)
        byte = next++;
    return call("randomBytes", [] { return answered; });
}

Answer openToConvert(const std::string& name, Native& file, Answer& writing)
{
    writing = answered;
    return call("openToConvert", [&] {
        const std::uint64_t index = world().at(name);
        if (index == 0)
            return seam::failedWith(ENOENT);
        file = seam::openNode(index);
        return answered;
    });
}

Answer openToWrite(const std::string& name, Native& file)
{
    return call("openToWrite", [&] {
        const std::uint64_t index = world().at(name);
        if (index == 0)
            return seam::answerOf(Call::lookUp, ENOENT);
        file = seam::openNode(index);
        return answered;
    });
}

Answer openToRead(const std::string& name, Native& file)
{
    // Traced and counted as "openToWrite", so scripts and trace checks for reading opens must use
    // that name.
    return openToWrite(name, file);
}

Answer openFolder(const std::string& path, Native& folder)
{
    return call("openFolder", [&] {
        if (path != ".")
            return seam::answerOf(Call::lookUp, ENOENT);
        folder = seam::openNode(1);
        return answered;
    });
}

Answer statusOf(Native file, FileStatus& status)
{
    return call("statusOf", [&] {
        const auto open = world().open.find(file);
        if (open == world().open.end())
            return seam::failedWith(EBADF);
        status = seam::statusOfNode(open->second.node, world().nodes.at(open->second.node));
        return answered;
    });
}

Answer openIn(Native folder, const std::string& name, Native& file)
{
    return call("openIn", [&] {
        std::uint64_t index = 0;
        if (const Answer found = seam::lookUp(folder, name, index); !found.ok())
            return found;
        file = seam::openNode(index);
        return answered;
    });
}

Answer reopenReadWrite(Native, const std::string&, Native&)
{
    // Opens nothing and leaves the caller's handle alone; nextWay sends the caller on.
    return call("reopenReadWrite", [] { return Answer{Step::nextWay, 0}; });
}

Answer statusOfName(const std::string& name, FileStatus& status)
{
    return call("statusOfName", [&] {
        if (name == ".") {
            status = seam::statusOfNode(1, world().nodes.at(1));
            return answered;
        }
        const std::uint64_t index = world().at(name);
        if (index == 0)
            return seam::answerOf(Call::lookUp, ENOENT);
        status = seam::statusOfNode(index, world().nodes.at(index));
        status.index = seam::numberUnder(world().nodes.at(1), name, index);
        return answered;
    });
}

Answer statusIn(Native folder, const std::string& name, FileStatus& status)
{
    return call("statusIn", [&] {
        std::uint64_t index = 0;
        if (const Answer found = seam::lookUp(folder, name, index); !found.ok())
            return found;
        status = seam::statusOfNode(index, world().nodes.at(index));
        status.index = seam::numberUnder(*seam::folderOf(folder), name, index);
        return answered;
    });
}

Answer sizeBySeeking(Native file, std::int64_t& size)
{
    return call("sizeBySeeking", [&] {
        const seam::Node* node = seam::nodeOf(file);
        if (node == nullptr)
            return seam::failedWith(EBADF);
        size = static_cast<std::int64_t>(node->bytes.size());
        return answered;
    });
}

Answer currentPath(Native, std::string&)
{
    return call("currentPath", [] { return Answer{Step::nextWay, ENOSYS}; });
}

Answer nestingOf(Native folder, Native outer, Nesting& nesting)
{
    return call("nestingOf", [&] {
        const auto inner = world().open.find(folder);
        const auto target = world().open.find(outer);
        if (inner == world().open.end() || target == world().open.end())
            return seam::failedWith(EBADF);
        const auto identity = [](std::uint64_t index) {
            const FileStatus status = seam::statusOfNode(index, world().nodes.at(index));
            return std::pair{status.device, status.index};
        };
        nesting = Nesting::apart;
        for (std::uint64_t at = inner->second.node;;) {
            if (identity(at) == identity(target->second.node)) {
                nesting = at == inner->second.node ? Nesting::same : Nesting::inside;
                return answered;
            }
            std::uint64_t above = 0;
            if (const Answer found = seam::parentOf(at, above); !found.ok())
                return found;
            if (above == at)
                return answered;
            at = above;
        }
    });
}

Answer namesIn(Native folder, std::vector<std::string>& names)
{
    return call("namesIn", [&] {
        const seam::Node* in = seam::folderOf(folder);
        if (in == nullptr)
            return seam::failedWith(EBADF);
        // Appends to what the caller's list already holds; it is not cleared first.
        for (const auto& entry : in->entries)
            names.push_back(entry.first);
        return answered;
    });
}

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

Answer reachedThroughDescriptor(const std::string&, bool& through)
{
    through = false;
    return call("reachedThroughDescriptor", [] { return answered; });
}

} // namespace tileport::platform

namespace tileport {

void setUpSignals() {}

// Holds may nest: two at once take the count to 1 and then 2, and only the first traces "hold".
// While the count is above zero, call marks its trace entries as held.
SignalsHeld::SignalsHeld() noexcept : held_(true)
{
    // Holds are only counted here: no mask of the process to keep.
    std::fill(std::begin(saved_), std::end(saved_), static_cast<unsigned char>(0));
    if (seam::world().holds++ == 0)
        seam::world().trace.push_back({"hold", true});
}

SignalsHeld::~SignalsHeld()
{
    // The test of held_ comes first, so an object that holds nothing leaves the count alone. Only
    // the step from 1 to 0 traces "release".
    if (held_ && --seam::world().holds == 0)
        seam::world().trace.push_back({"release", false});
}

} // namespace tileport
