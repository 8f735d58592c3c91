#include "tests/support/linux/appendOnlyFolder.hpp"
#include "tests/support/linux/fileIdentity.hpp"
#include "tests/support/linux/injectedFaults.hpp"
#include "tests/support/linux/inodeFlags.hpp"
#include "tests/support/linux/smallFileSystem.hpp"
#include "tests/support/toolTest.hpp"

#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace tileport {

namespace fs = std::filesystem;

namespace {

// tileview drawing the example group into OUT, as the user runs it.
class ViewOutput : public ToolTest {
protected:
    void SetUp() override
    {
        copyExampleGroup(folder.path());
        ASSERT_EQ(draw("reference.png").exitStatus, 0);
        picture = folder.read("reference.png");
        fs::remove(folder.path() / "reference.png");
    }

    RunResult draw(const std::string& out, RunOptions options = {}) const
    {
        return view({"--layout", "gba", "demo", out}, options);
    }

    std::vector<std::string> namesBesideTheGroup() const
    {
        std::vector<std::string> names;
        for (const std::string& name : folder.names())
            if (name.rfind("demo.", 0) != 0)
                names.push_back(name);
        return names;
    }

    Bytes picture;
};

// A character device, a FIFO with a reader, /dev/stdout and a link to /proc/self/fd/1 are
// written through, as `cat > OUT` writes them, and stay what they are.
TEST_F(ViewOutput, NameThatIsNotARegularFileIsWrittenThrough)
{
    // As root, a device of its own in the test folder (never the machine's /dev/null).
    const fs::path device = runningAsRoot() ? folder.path() / "null" : fs::path("/dev/null");
    if (runningAsRoot()) {
        ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0) << std::strerror(errno);
    }
    const RunResult toDevice = draw(device.string());
    EXPECT_EQ(toDevice.errors, "");
    EXPECT_EQ(toDevice.exitStatus, 0);
    EXPECT_TRUE(S_ISCHR(statusOf(device).st_mode)) << device << " was replaced";
    EXPECT_EQ(statusOf(device).st_rdev, ::makedev(1, 3));

    const fs::path fifo = folder.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Opened before the run, so that the read neither waits for a writer nor hangs without one.
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    Bytes read;
    std::thread reader([&] {
        pollfd wait{fd, POLLIN, 0};
        unsigned char chunk[4096];
        while (::poll(&wait, 1, 20000) > 0) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got > 0)
                read.insert(read.end(), chunk, chunk + got);
            else if (got == 0 || errno != EAGAIN)
                break;
        }
        ::close(fd);
    });
    const RunResult toFifo = draw("pipe");
    reader.join();
    EXPECT_EQ(toFifo.exitStatus, 0);
    EXPECT_EQ(read, picture);
    EXPECT_TRUE(S_ISFIFO(statusOf(fifo).st_mode));

    // /dev/stdout is reached through a link of the test's own, so that a tool that replaced the
    // name would replace that link, never the machine's /dev/stdout.
    fs::create_symlink("/dev/stdout", folder.path() / "stdout");
    fs::create_symlink("/proc/self/fd/1", folder.path() / "descriptor");
    for (const std::string& out : {std::string("stdout"), std::string("descriptor")}) {
        SCOPED_TRACE(out);
        const RunResult piped = draw(out);
        EXPECT_EQ(piped.exitStatus, 0);
        EXPECT_EQ(Bytes(piped.output.begin(), piped.output.end()), picture);

        // The shell's file, which the run writes through and must not replace by another: emptied
        // by `>`, or longer than the picture and left as it was by `1<>`, then cut to the picture.
        for (const bool kept : {false, true}) {
            SCOPED_TRACE(kept ? "1<>" : ">");
            const fs::path redirectedFile = folder.write("redirected.png", Bytes(picture.size() + 100, 'o'));
            const ino_t inode = statusOf(redirectedFile).st_ino;
            RunOptions redirected;
            redirected.outputFile = redirectedFile.string();
            redirected.outputFileKept = kept;
            const RunResult toFile = draw(out, redirected);
            EXPECT_EQ(toFile.exitStatus, 0);
            EXPECT_EQ(folder.read("redirected.png"), picture);
            EXPECT_EQ(statusOf(redirectedFile).st_ino, inode);
            fs::remove(folder.path() / "redirected.png");
        }
    }
    EXPECT_TRUE(fs::is_symlink(folder.path() / "stdout"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "descriptor"));
    const std::vector<std::string> left = runningAsRoot() ? std::vector<std::string>{"descriptor", "null", "pipe", "stdout"}
                                                          : std::vector<std::string>{"descriptor", "pipe", "stdout"};
    EXPECT_EQ(namesBesideTheGroup(), left);
}

// An output on another file system with the inode number of one of the group's files (fresh tmpfs
// mounts number their inodes alike) is not that file: it is drawn.
TEST_F(ViewOutput, OutputWithTheInodeNumberOfAnInputOnAnotherFileSystemIsDrawn)
{
    const SmallFileSystem first(folder.path() / "first", "1m");
    const SmallFileSystem other(folder.path() / "other", "1m");
    if (!first.mounted() || !other.mounted())
        GTEST_SKIP() << first.unavailableReason();
    copyExampleGroup(folder.path() / "first");
    copyExampleGroup(folder.path() / "other");
    ASSERT_EQ(statusOf(folder.path() / "first/demo.map").st_ino, statusOf(folder.path() / "other/demo.map").st_ino);

    const RunResult result = view({"--layout", "gba", "first/demo", "other/demo.map"});

    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(folder.read("other/demo.map"), picture);
}

// Redrawn, a picture keeps its owner, group, mode and access control list, as writing into it
// would leave them; the file's name now holds the new picture.
TEST_F(ViewOutput, RedrawnPictureKeepsItsIdentity)
{
    const fs::path out = folder.path() / "out.png";
    writeFile(out, {'o', 'l', 'd'});
    giveToUnprivilegedUser(out);
    fs::permissions(out, fs::perms(0640));
    if (const int refused =
            setAccessAcl(out, "u::rw-,u:" + std::to_string(unprivilegedUser()) + ":rw-,g::r--,m::rw-,o::---");
        refused != 0)
        GTEST_SKIP() << "this file system refuses an access control list: " << std::strerror(refused);
    const FileIdentity before = identityOf(out);

    const RunResult result = draw("out.png");

    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(folder.read("out.png"), picture);
    const FileIdentity after = identityOf(out);
    EXPECT_EQ(after.owner, before.owner);
    EXPECT_EQ(after.group, before.group);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.accessAcl, before.accessAcl);
    EXPECT_EQ(namesBesideTheGroup(), std::vector<std::string>{"out.png"});
}

// A new picture gets what any new file gets in its folder: here its default access control list.
TEST_F(ViewOutput, NewPictureGetsWhatANewFileGetsInItsFolder)
{
    const fs::path inner = folder.path() / "shared";
    fs::create_directory(inner);
    if (const int refused = setDefaultAcl(inner, "u::rwx,u:nobody:rw-,g::r-x,m::rwx,o::r-x");
        refused != 0)
        GTEST_SKIP() << "this file system refuses a default access control list: " << std::strerror(refused);
    const int fd = ::open((inner / "plain").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const FileIdentity plain = identityOf(inner / "plain");

    const RunResult result = draw("shared/out.png");

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readFile(inner / "out.png"), picture);
    const FileIdentity made = identityOf(inner / "out.png");
    EXPECT_EQ(made.mode, plain.mode);
    EXPECT_EQ(made.accessAcl, plain.accessAcl);
    EXPECT_EQ(namesIn(inner), (std::vector<std::string>{"out.png", "plain"}));
}

// Past the file-size limit the old picture stays whole, whether it is replaced or, having a
// second name, written over.
TEST_F(ViewOutput, OldPictureSurvivesTheFileSizeLimit)
{
    const Bytes old(64, 'o');
    for (const bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "two names" : "one name");
        const fs::path out = folder.path() / "out.png";
        writeFile(out, old);
        if (secondName)
            fs::create_hard_link(out, folder.path() / "second.png");
        RunOptions limited;
        limited.fileSizeLimit = 128;
        ASSERT_GT(picture.size(), 128U);

        const RunResult result = draw("out.png", limited);

        EXPECT_EQ(result.errors, "tileview: cannot write out.png: File too large\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(folder.read("out.png"), old);
        const std::vector<std::string> names = secondName ? std::vector<std::string>{"out.png", "second.png"}
                                                          : std::vector<std::string>{"out.png"};
        EXPECT_EQ(namesBesideTheGroup(), names);
        fs::remove(out);
        fs::remove(folder.path() / "second.png");
    }
}

// A folder that forbids renaming and removing: the picture is written another safe way, new or
// redrawn, and no temporary is ever left there (nothing could remove it).
class AppendOnlyViewFolder : public ViewOutput {
protected:
    void SetUp() override
    {
        ViewOutput::SetUp();
        if (!runningAsRoot())
            GTEST_SKIP() << "needs root to make a folder append-only";
        appendOnly.emplace(folder.path());
        if (appendOnly->path().empty())
            GTEST_SKIP() << appendOnly->unavailableReason();
        inner = appendOnly->path();
    }

    std::optional<AppendOnlyFolder> appendOnly;
    fs::path inner;
};

TEST_F(AppendOnlyViewFolder, PictureIsWrittenAndNothingIsLeft)
{
    const std::string out = (inner / "out.png").string();
    const RunResult made = draw(out);
    EXPECT_EQ(made.errors, "");
    EXPECT_EQ(made.exitStatus, 0);
    EXPECT_EQ(readFile(out), picture);
    EXPECT_EQ(namesIn(inner), std::vector<std::string>{"out.png"});

    // Redrawn over an old picture of another size, which it then replaces exactly.
    const ino_t inode = statusOf(out).st_ino;
    {
        const int fd = ::open(out.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "more", 4), 4);
        ::close(fd);
    }
    const RunResult redrawn = draw(out);
    EXPECT_EQ(redrawn.errors, "");
    EXPECT_EQ(redrawn.exitStatus, 0);
    EXPECT_EQ(readFile(out), picture);
    EXPECT_EQ(statusOf(out).st_ino, inode);
    EXPECT_EQ(namesIn(inner), std::vector<std::string>{"out.png"});
}

// Where the file system makes no unnamed file, a new picture would need a temporary name that
// nothing could remove there: the run fails, clearly, and leaves nothing.
TEST_F(AppendOnlyViewFolder, WithoutUnnamedFilesANewPictureFailsAndNothingIsLeft)
{
    const std::string out = (inner / "out.png").string();
    RunResult result;
    {
        const InjectedFaults faults({{"TILEPORT_FAULT_TMPFILE", std::to_string(EOPNOTSUPP)}});
        result = draw(out);
    }
    EXPECT_EQ(result.errors, "tileview: cannot write " + out + ": " + std::strerror(EPERM) + "\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(namesIn(inner), std::vector<std::string>{});
}

} // namespace

} // namespace tileport
