#include "rewrite/platform.hpp"
#include "rewrite/windows/errors.hpp"
#include "rewrite/windows/text.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <initializer_list>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <bcrypt.h>

// Windows's calls: a HANDLE for a descriptor, a file named from the start for a new one, and
// ReplaceFileW, which keeps the replaced file's attributes, access control list and alternate
// streams, for the rename over it. No file without a name, no swap of two names.

namespace tileport::platform {

namespace {

using windows::pathIn;
using windows::pathOf;
using windows::setErrnoFromLastError;

constexpr Answer notHere{Step::nextWay, ENOSYS};

HANDLE handleOf(Native native)
{
    return reinterpret_cast<HANDLE>(native);
}

Native nativeOf(HANDLE handle)
{
    return reinterpret_cast<Native>(handle);
}

Answer lastAnswer(Call call = Call::other)
{
    return classify(call, setErrnoFromLastError());
}

Answer answerOf(bool succeeded, Call call = Call::other)
{
    return succeeded ? answered : lastAnswer(call);
}

Answer lastFailure()
{
    return {Step::failed, setErrnoFromLastError()};
}

// Opening a folder as a file is refused as access denied; Linux says what it is.
int openError(const std::wstring& path)
{
    const int error = setErrnoFromLastError();
    if (error != EACCES)
        return error;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return errno = EISDIR;
    return error;
}

HANDLE open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING,
            DWORD flags = FILE_ATTRIBUTE_NORMAL)
{
    return ::CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

// Opened for writing, unless the file has the read-only attribute: Windows refuses that even to
// an administrator, but Wine lets root write it.
HANDLE openForWriting(const std::wstring& path, DWORD access, DWORD share)
{
    const HANDLE opened = open(path, access, share);
    if (opened == INVALID_HANDLE_VALUE)
        return opened;
    BY_HANDLE_FILE_INFORMATION information {};
    if (::GetFileInformationByHandle(opened, &information) != 0 &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ::CloseHandle(opened);
        ::SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return opened;
}

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Others may read and rename or remove it, not write it, while it is written.
constexpr DWORD shareButWriting = FILE_SHARE_READ | FILE_SHARE_DELETE;

// FILETIME counts 100 ns from 1601.
Time timeOf(LARGE_INTEGER time)
{
    constexpr std::int64_t unixEpoch = 116444736000000000;
    constexpr std::int64_t perSecond = 10000000;
    const std::int64_t since = time.QuadPart - unixEpoch;
    std::int64_t seconds = since / perSecond;
    std::int64_t rest = since % perSecond;
    if (rest < 0) {
        --seconds;
        rest += perSecond;
    }
    return {seconds, rest * 100};
}

bool onDisk(HANDLE file)
{
    return ::GetFileType(file) == FILE_TYPE_DISK;
}

// The file position, kept across a transfer at an offset (which moves it on Windows).
class PositionKept {
public:
    explicit PositionKept(HANDLE file) noexcept : file_(file)
    {
        kept_ = ::SetFilePointerEx(file_, LARGE_INTEGER{}, &position_, FILE_CURRENT) != 0;
    }
    PositionKept(const PositionKept&) = delete;
    PositionKept& operator=(const PositionKept&) = delete;
    ~PositionKept()
    {
        if (kept_)
            (void)::SetFilePointerEx(file_, position_, nullptr, FILE_BEGIN);
    }

private:
    HANDLE file_;
    LARGE_INTEGER position_ {};
    bool kept_ = false;
};

OVERLAPPED at(std::int64_t offset)
{
    OVERLAPPED where {};
    where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return where;
}

DWORD partOf(std::size_t size)
{
    return static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
}

// A transfer's error: a handle not opened for it is EBADF, as on Linux.
int transferError()
{
    const DWORD error = ::GetLastError();
    return error == ERROR_ACCESS_DENIED ? EBADF : windows::errnoOf(error);
}

// One read or write: done with the count moved, or the error as the call's.
Answer read(HANDLE file, unsigned char* data, std::size_t size, OVERLAPPED* where, std::size_t& moved)
{
    DWORD got = 0;
    moved = 0;
    if (::ReadFile(file, data, partOf(size), &got, where) != 0) {
        moved = got;
        return answered;
    }
    const DWORD why = ::GetLastError();
    // The end of a file read at an offset, or of a pipe whose writer has gone.
    if (why == ERROR_HANDLE_EOF || why == ERROR_BROKEN_PIPE)
        return answered;
    return classify(Call::read, transferError());
}

Answer write(HANDLE file, const unsigned char* data, std::size_t size, OVERLAPPED* where, Call call,
             std::size_t& moved)
{
    DWORD got = 0;
    moved = 0;
    if (::WriteFile(file, data, partOf(size), &got, where) == 0)
        return classify(call, transferError());
    moved = got;
    return answered;
}

bool setAttributes(HANDLE file, DWORD attributes)
{
    FILE_BASIC_INFO basic {};
    basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0;
}

} // namespace

Answer closeHandle(Native handle) noexcept
{
    if (::CloseHandle(handleOf(handle)) != 0)
        return answered;
    return {Step::failed, setErrnoFromLastError()};
}

Answer reportLateWrites(Native)
{
    return answered;
}

Answer openToConvert(const std::string& name, Native& file, Answer& writing)
{
    writing = answered;
    const std::wstring path = pathOf(name);
    HANDLE opened = openForWriting(path, GENERIC_READ | GENERIC_WRITE, shareButWriting);
    if (opened == INVALID_HANDLE_VALUE) {
        // The read-only attribute, or a list that lets the caller only read: read-only then.
        const Answer refused = classify(Call::openToWrite, openError(path));
        if (refused.step != Step::nextWay)
            return refused;
        writing = refused;
        opened = open(path, GENERIC_READ, shareAll);
        if (opened == INVALID_HANDLE_VALUE)
            return {Step::failed, openError(path)};
    }
    // A device (NUL, AUX, COM1 in any folder) is no file to convert, and has no size to read.
    if (!onDisk(opened)) {
        ::CloseHandle(opened);
        return {Step::failed, ENODEV};
    }
    file = nativeOf(opened);
    return answered;
}

Answer openToWrite(const std::string& name, Native& file)
{
    // Read too where allowed, for the check of its content; a console (CON) takes one or the other.
    const std::wstring path = pathOf(name);
    HANDLE opened = openForWriting(path, GENERIC_READ | GENERIC_WRITE, shareButWriting);
    if (opened == INVALID_HANDLE_VALUE &&
        (::GetLastError() == ERROR_ACCESS_DENIED || ::GetLastError() == ERROR_INVALID_PARAMETER))
        opened = openForWriting(path, GENERIC_WRITE, shareButWriting);
    if (opened == INVALID_HANDLE_VALUE)
        return classify(Call::lookUp, openError(path));
    file = nativeOf(opened);
    return answered;
}

Answer openToRead(const std::string& name, Native& file)
{
    const std::wstring path = pathOf(name);
    const HANDLE opened = open(path, GENERIC_READ, shareAll);
    if (opened == INVALID_HANDLE_VALUE)
        return classify(Call::lookUp, openError(path));
    file = nativeOf(opened);
    return answered;
}

Answer openFolder(const std::string& path, Native& folder)
{
    const HANDLE opened = open(pathOf(path), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, shareAll, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS);
    if (opened == INVALID_HANDLE_VALUE)
        return lastAnswer(Call::lookUp);
    FileStatus status;
    if (const Answer found = statusOf(nativeOf(opened), status); !found.ok() || status.kind != Kind::folder) {
        ::CloseHandle(opened);
        return found.ok() ? Answer{Step::failed, ENOTDIR} : found;
    }
    folder = nativeOf(opened);
    return answered;
}

Answer statusOf(Native file, FileStatus& status)
{
    const HANDLE handle = handleOf(file);
    status = {};
    if (!onDisk(handle)) {
        if (::GetFileType(handle) == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR)
            return lastFailure();
        status.kind = Kind::other;
        status.mode = 0666;
        status.links = 1;
        return answered;
    }
    BY_HANDLE_FILE_INFORMATION information {};
    FILE_BASIC_INFO basic {};
    if (::GetFileInformationByHandle(handle, &information) == 0 ||
        ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) == 0)
        return lastFailure();
    status.device = information.dwVolumeSerialNumber;
    status.index = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    status.size = static_cast<std::int64_t>((std::uint64_t{information.nFileSizeHigh} << 32) |
                                            information.nFileSizeLow);
    status.modified = timeOf(basic.LastWriteTime);
    status.changed = timeOf(basic.ChangeTime);
    const DWORD attributes = information.dwFileAttributes;
    status.kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? Kind::other
                  : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? Kind::folder
                                                                   : Kind::regular;
    status.mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    status.links = information.nNumberOfLinks;
    status.blockSize = 4096;
    return answered;
}

Answer openIn(Native folder, const std::string& name, Native& file)
{
    const std::wstring path = pathIn(folder, name);
    if (path.empty())
        return {Step::failed, errno};
    const HANDLE opened = open(path, GENERIC_READ, shareAll, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    if (opened == INVALID_HANDLE_VALUE)
        return lastAnswer(Call::lookUp);
    file = nativeOf(opened);
    return answered;
}

Answer reopenReadWrite(Native, const std::string&, Native&)
{
    // openToWrite already asks for reading too where it may.
    return notHere;
}

Answer statusOfName(const std::string& name, FileStatus& status)
{
    // Opened for its attributes only, which disturbs no other use of the file.
    const HANDLE opened = open(pathOf(name), FILE_READ_ATTRIBUTES, shareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (opened == INVALID_HANDLE_VALUE)
        return lastAnswer(Call::lookUp);
    const Answer found = statusOf(nativeOf(opened), status);
    ::CloseHandle(opened);
    return found;
}

Answer statusIn(Native folder, const std::string& name, FileStatus& status)
{
    const std::wstring path = pathIn(folder, name);
    if (path.empty())
        return {Step::failed, errno};
    // Not following a link, and not in the way of any other use of the file.
    const HANDLE opened = open(path, FILE_READ_ATTRIBUTES, shareAll, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    if (opened == INVALID_HANDLE_VALUE)
        return lastAnswer(Call::lookUp);
    const Answer found = statusOf(nativeOf(opened), status);
    ::CloseHandle(opened);
    return found;
}

Answer sizeBySeeking(Native file, std::int64_t& size)
{
    const HANDLE handle = handleOf(file);
    if (!onDisk(handle))
        return {Step::failed, ESPIPE};
    LARGE_INTEGER end {};
    if (::SetFilePointerEx(handle, LARGE_INTEGER{}, &end, FILE_END) == 0 ||
        ::SetFilePointerEx(handle, LARGE_INTEGER{}, nullptr, FILE_BEGIN) == 0)
        return lastFailure();
    size = end.QuadPart;
    return answered;
}

Answer currentPath(Native file, std::string& path)
{
    const std::wstring found = windows::finalPathOf(file);
    if (found.empty())
        return {Step::nextWay, errno != 0 ? errno : EIO};
    path = windows::utf8Of(found);
    return answered;
}

Answer nestingOf(Native folder, Native outer, Nesting& nesting)
{
    FileStatus at;
    FileStatus target;
    if (const Answer found = statusOf(folder, at); !found.ok())
        return found;
    if (const Answer found = statusOf(outer, target); !found.ok())
        return found;
    nesting = Nesting::apart;
    if (at.device == target.device && at.index == target.index) {
        nesting = Nesting::same;
        return answered;
    }
    // No call opens the folder above an open one by its handle, so the walk up is the paths the
    // system says the two open folders are at now (links and junctions resolved), each resolved
    // from its handle: outer's, whole, begins folder's. Compared ignoring case, as Windows finds
    // names: a folder that tells case apart can only be refused the more.
    const std::wstring path = windows::finalPathOf(folder);
    std::wstring above = windows::finalPathOf(outer);
    if (path.empty() || above.empty())
        return {Step::failed, errno != 0 ? errno : EIO};
    if (!above.ends_with(L"\\"))
        above += L'\\';
    const int length = static_cast<int>(above.size());
    if (path.size() > above.size() &&
        ::CompareStringOrdinal(path.c_str(), length, above.c_str(), length, TRUE) == CSTR_EQUAL)
        nesting = Nesting::inside;
    return answered;
}

Answer namesIn(Native folder, std::vector<std::string>& names)
{
    const std::wstring pattern = pathIn(folder, "*");
    if (pattern.empty())
        return {Step::failed, errno};
    WIN32_FIND_DATAW found {};
    const HANDLE listing =
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (listing == INVALID_HANDLE_VALUE)
        return lastFailure();
    names.clear();
    do
        names.push_back(windows::utf8Of(found.cFileName));
    while (::FindNextFileW(listing, &found) != 0);
    const DWORD error = ::GetLastError();
    ::FindClose(listing);
    return error == ERROR_NO_MORE_FILES ? answered : Answer{Step::failed, windows::errnoOf(error)};
}

Answer reachedThroughDescriptor(const std::string&, bool& through)
{
    // No name leads to an open file of the process; NUL, CON and pipes are not files on a disk,
    // and are written through for that.
    through = false;
    return answered;
}

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    const std::wstring wideA = windows::wideOf(a);
    const std::wstring wideB = windows::wideOf(b);
    return ::CompareStringOrdinal(wideA.c_str(), static_cast<int>(wideA.size()), wideB.c_str(),
                                  static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

Native standardOutput() noexcept
{
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    return output == nullptr ? noHandle : nativeOf(output);
}

Answer readSome(Native file, unsigned char* data, std::size_t size, std::size_t& moved)
{
    return read(handleOf(file), data, size, nullptr, moved);
}

Answer writeSome(Native file, const unsigned char* data, std::size_t size, std::size_t& moved)
{
    return write(handleOf(file), data, size, nullptr, Call::write, moved);
}

Answer readSomeAt(Native file, unsigned char* data, std::size_t size, std::int64_t offset, std::size_t& moved)
{
    const HANDLE handle = handleOf(file);
    if (!onDisk(handle))
        return classify(Call::read, ESPIPE);
    const PositionKept kept(handle);
    OVERLAPPED where = at(offset);
    return read(handle, data, size, &where, moved);
}

Answer writeSomeAt(Native file, const unsigned char* data, std::size_t size, std::int64_t offset, std::size_t& moved)
{
    const HANDLE handle = handleOf(file);
    if (!onDisk(handle))
        return classify(Call::writeAt, ESPIPE);
    const PositionKept kept(handle);
    OVERLAPPED where = at(offset);
    return write(handle, data, size, &where, Call::writeAt, moved);
}

Answer truncate(Native file, std::int64_t size)
{
    FILE_END_OF_FILE_INFO end {};
    end.EndOfFile.QuadPart = size;
    return answerOf(::SetFileInformationByHandle(handleOf(file), FileEndOfFileInfo, &end, sizeof end) != 0);
}

Answer withinSizeLimit(std::int64_t, bool& within)
{
    within = true;
    return answered;
}

Answer allocate(Native file, std::int64_t size)
{
    // Never below the present end: a smaller allocation would cut the file.
    LARGE_INTEGER end {};
    if (::GetFileSizeEx(handleOf(file), &end) == 0)
        return lastFailure();
    FILE_ALLOCATION_INFO allocation {};
    allocation.AllocationSize.QuadPart = std::max(size, static_cast<std::int64_t>(end.QuadPart));
    return answerOf(
        ::SetFileInformationByHandle(handleOf(file), FileAllocationInfo, &allocation, sizeof allocation) != 0,
        Call::allocate);
}

Answer overwritingNeedsRoom(Native, bool& needsRoom)
{
    needsRoom = false;
    return answered;
}

Answer cloneInto(Native, Native)
{
    return notHere;
}

void prefault(unsigned char*, std::size_t) {}

void startWriteback(Native) {}

Answer freeRoom(Native file, std::int64_t& bytes)
{
    std::string path;
    if (const Answer found = currentPath(file, path); !found.ok())
        return {Step::failed, found.error};
    // Asked of the file's folder, as the call wants a folder.
    const std::wstring wide = pathOf(path.substr(0, path.find_last_of("\\/") + 1));
    ULARGE_INTEGER available {};
    if (::GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr) == 0)
        return lastFailure();
    bytes = static_cast<std::int64_t>(std::min<std::uint64_t>(available.QuadPart, INT64_MAX));
    return answered;
}

Answer inHole(Native, std::int64_t, bool&)
{
    return notHere;
}

Answer flush(Native file)
{
    return answerOf(::FlushFileBuffers(handleOf(file)) != 0);
}

Answer createUnnamed(Native, std::uint32_t, Native&)
{
    return notHere;
}

Answer createNamed(Native folder, const std::string& name, std::uint32_t mode, Native& file)
{
    const std::wstring path = pathIn(folder, name);
    if (path.empty())
        return {Step::failed, errno};
    const DWORD attributes = (mode & 0200) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    const HANDLE made = open(path, GENERIC_READ | GENERIC_WRITE | DELETE, shareButWriting, CREATE_NEW, attributes);
    if (made == INVALID_HANDLE_VALUE)
        return lastAnswer(Call::createFile);
    file = nativeOf(made);
    return answered;
}

Answer nameUnnamed(Native, Native, const std::string&)
{
    return notHere;
}

Answer exchange(Native, const std::string&, const std::string&)
{
    return notHere;
}

Answer renameOver(Native folder, const std::string& from, const std::string& to)
{
    const std::wstring source = pathIn(folder, from);
    const std::wstring target = pathIn(folder, to);
    if (source.empty() || target.empty())
        return {Step::failed, errno};
    // Full paths: ReplaceFileW takes no other under Wine.
    if (::ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0)
        return answered;
    const DWORD error = ::GetLastError();
    switch (error) {
    case ERROR_FILE_NOT_FOUND: // nothing to replace: a plain rename
        return answerOf(
            ::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0,
            Call::rename);
    // Nothing changed, both under their own names: the replaced file could not be removed, as
    // where another program holds it open and shares no deletion. Not written over, then, either.
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
        return {Step::failed, windows::errnoOf(error)};
    // Without a backup name the replaced file no longer exists and the replacement is still under
    // its own name. The second is documented only where a backup name is given, as it never is
    // here; it too leaves the replacement under its own name and the replaced file gone from its.
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
        return {Step::vacated, windows::errnoOf(error)};
    default:
        return classify(Call::rename, windows::errnoOf(error));
    }
}

Answer renameToFree(Native folder, const std::string& from, const std::string& to)
{
    const std::wstring source = pathIn(folder, from);
    const std::wstring target = pathIn(folder, to);
    if (source.empty() || target.empty())
        return {Step::failed, errno};
    return answerOf(::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0, Call::rename);
}

Answer linkAs(Native folder, const std::string& from, const std::string& to)
{
    const std::wstring source = pathIn(folder, from);
    const std::wstring target = pathIn(folder, to);
    if (source.empty() || target.empty())
        return {Step::failed, errno};
    return answerOf(::CreateHardLinkW(target.c_str(), source.c_str(), nullptr) != 0, Call::nameFile);
}

Answer makeFolder(Native folder, const std::string& name)
{
    const std::wstring path = pathIn(folder, name);
    if (path.empty())
        return {Step::failed, errno};
    return answerOf(::CreateDirectoryW(path.c_str(), nullptr) != 0, Call::createFile);
}

Answer remove(Native folder, const std::string& name)
{
    const std::wstring path = pathIn(folder, name);
    if (path.empty())
        return {Step::failed, errno};
    return answerOf(::DeleteFileW(path.c_str()) != 0);
}

Answer refusesRenames(Native, bool& refuses)
{
    refuses = false;
    return answered;
}

Answer randomBytes(std::span<unsigned char> bytes)
{
    const NTSTATUS status = ::BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                              BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    return status == 0 ? answered : Answer{Step::failed, EIO};
}

// ---- Identity --------------------------------------------------------------------------------

Answer giveIdentity(Native original, const FileStatus&, Native copy)
{
    // ReplaceFileW gives the access control list and alternate streams; the attributes (hidden,
    // system, archive, not indexed) are given here, whatever it does with them.
    FILE_BASIC_INFO basic {};
    if (::GetFileInformationByHandleEx(handleOf(original), FileBasicInfo, &basic, sizeof basic) == 0)
        return lastFailure();
    constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    return answerOf(setAttributes(handleOf(copy), basic.FileAttributes & kept));
}

// Writing over a file takes nothing from it on Windows.
Answer saveTaken(Native, const FileStatus&, TakenByWriting& taken)
{
    taken = {};
    return answered;
}

Answer giveBackTaken(Native, const TakenByWriting&)
{
    return answered;
}

void withdrawTaken(Native, const TakenByWriting&) {}

} // namespace tileport::platform
