#include "tests/support/contentPatterns.hpp"
#include "tests/support/converterKinds.hpp"
#include "tests/support/expectedConversion.hpp"
#include "tests/support/ext4Folder.hpp"
#include "tests/support/fileIdentity.hpp"
#include "tests/support/inodeFlags.hpp"
#include "tests/support/runTool.hpp"
#include "tests/support/scratchFolder.hpp"
#include "tests/support/toolTest.hpp"

#include <algorithm>
#include <cstring>
#include <linux/fs.h>
#include <stdexcept>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace tileport {

namespace fs = std::filesystem;

namespace {

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

// Version 2 file capability, as `setcap cap_net_raw+ep` writes it: effective, cap_net_raw permitted.
const std::string netRawCapability = std::string("\x01\x00\x00\x02\x00\x20\x00\x00", 8) + std::string(12, '\0');

// Not text, so that an attribute copied as a C string would show.
const std::string binaryValue("gba\0\x01\xFF", 6);

const Bytes sampleContent = variedBytes(64);

// Owner before mode: a change of owner clears the set-ID bits.
void giveTo(const fs::path& file, uid_t owner, gid_t group, mode_t mode)
{
    if (::chown(file.c_str(), owner, group) != 0 || ::chmod(file.c_str(), mode) != 0)
        throw std::runtime_error("cannot give " + file.string() + " its owner and mode");
}

std::string refusal(const std::string& what, int error)
{
    return error == 0 ? "" : "the file system refuses " + what + ": " + std::strerror(error);
}

std::string aclLockingOutTheOwningGroup(const fs::path& file)
{
    giveTo(file, 0, nogroup, 0660);
    return refusal("an access ACL",
                   setAccessAcl(file, "user::rw-,user:nobody:rw-,group::---,mask::rw-,other::---"));
}

// The file is made before the folder gets its default ACL, so it has none of its own.
std::string plainModeUnderADefaultAcl(const fs::path& file)
{
    giveTo(file, nobody, nogroup, 0640);
    return refusal("a default ACL", setDefaultAcl(file.parent_path(),
                                                  "user::rwx,user:nobody:rwx,group::r-x,mask::rwx,other::r-x"));
}

std::string userAttribute(const fs::path& file)
{
    giveTo(file, nobody, nogroup, 0644);
    return refusal("a user attribute", setAttribute(file, "user.origin", binaryValue));
}

// Each namespace the file system refuses is left out; the case needs one of them.
std::string trustedAndSecurityAttributes(const fs::path& file)
{
    giveTo(file, nobody, nogroup, 0600);
    const int trusted = setAttribute(file, "trusted.tileport", binaryValue);
    const int security = setAttribute(file, "security.test", "kept");
    if (trusted != 0 && security != 0)
        return refusal("trusted and security attributes", security);
    return refusal("a user attribute", setAttribute(file, "user.origin", "level 1"));
}

std::string inodeFlags(const fs::path& file)
{
    giveTo(file, nobody, nogroup, 0644);
    return refusal("chattr S, d and A", changeInodeFlags(file, FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL, true));
}

std::string setUserId(const fs::path& file)
{
    giveTo(file, nobody, nogroup, 04755);
    return "";
}

// nogroup is nobody's own group, so the bit is one its owner may keep.
std::string setGroupId(const fs::path& file)
{
    giveTo(file, nobody, nogroup, 02755);
    return "";
}

std::string fileCapability(const fs::path& file)
{
    giveTo(file, 0, 0, 0755);
    return refusal("a file capability", setAttribute(file, "security.capability", netRawCapability));
}

struct IdentityCase {
    std::string name;
    std::string subfolder; // the file's folder in the work folder, empty for the work folder itself
    bool byOwner;          // converted by nobody, who owns the file; else by root
    // Gives the written file what the case is about; says why it cannot, or nothing.
    std::string (*giveIdentity)(const fs::path& file);
};

void PrintTo(const IdentityCase& identityCase, std::ostream* out)
{
    *out << identityCase.name;
}

const std::vector<IdentityCase> identityCases{
    {"AclLockingOutTheOwningGroup", "", false, aclLockingOutTheOwningGroup},
    {"PlainModeUnderADefaultAcl", "inherits", false, plainModeUnderADefaultAcl},
    {"UserAttributeByTheOwner", "", true, userAttribute},
    {"TrustedAndSecurityAttributesByRoot", "", false, trustedAndSecurityAttributes},
    {"InodeFlagsByTheOwner", "", true, inodeFlags},
    {"InodeFlagsByRoot", "", false, inodeFlags},
    {"SetUserIdByTheOwner", "", true, setUserId},
    {"SetGroupIdByTheOwner", "", true, setGroupId},
    {"FileCapabilityByRoot", "", false, fileCapability},
};

std::string caseName(const ::testing::TestParamInfo<std::tuple<IdentityCase, ConverterKind>>& info)
{
    return std::get<0>(info.param).name + "_" + std::get<1>(info.param).progressKind;
}

void expectSameIdentity(const FileIdentity& after, const FileIdentity& before)
{
    EXPECT_EQ(after.owner, before.owner);
    EXPECT_EQ(after.group, before.group);
    EXPECT_EQ(after.mode, before.mode) << std::oct << "0" << after.mode << " for 0" << before.mode;
    EXPECT_EQ(after.accessAcl, before.accessAcl);
    EXPECT_EQ(after.attributes, before.attributes);
    EXPECT_EQ(after.inodeFlags, before.inodeFlags) << std::hex << "0x" << after.inodeFlags << " for 0x"
                                                   << before.inodeFlags;
}

// Files on ext4, given to nobody and carrying attributes of every namespace: root's work.
template <typename Parameter>
class OnExt4AsRoot : public ::testing::TestWithParam<Parameter> {
protected:
    void SetUp() override
    {
        if (!runningAsRoot())
            GTEST_SKIP() << "needs root to give files to nobody and to set trusted and security attributes";
        if (work.path().empty())
            GTEST_SKIP() << work.unavailableReason();
    }

    // Writes the sample content with the case's identity; why not, where the file system refuses.
    static std::string prepare(const fs::path& file, const IdentityCase& identityCase)
    {
        writeFile(file, sampleContent);
        return identityCase.giveIdentity(file);
    }

    RunResult run(const std::vector<std::string>& arguments, bool byOwner) const
    {
        RunOptions options;
        options.folder = work.path();
        options.unprivileged = byOwner;
        return runTool(arguments, options);
    }

    ScratchFolder scratch;
    Ext4Folder work{scratch.path()};
};

class NewFileIdentity : public OnExt4AsRoot<std::tuple<IdentityCase, ConverterKind>> {};

TEST_P(NewFileIdentity, IsTheOldOnes)
{
    const auto& [identityCase, kind] = GetParam();
    const fs::path folder = work.path() / identityCase.subfolder;
    fs::create_directories(folder);
    const std::string fileName = "level" + kind.suffix;
    const std::string name = identityCase.subfolder.empty() ? fileName : identityCase.subfolder + "/" + fileName;
    const fs::path file = work.path() / name;
    if (const std::string refused = prepare(file, identityCase); !refused.empty())
        GTEST_SKIP() << refused;
    const FileIdentity before = identityOf(file);

    const RunResult result = run({kind.flag, name}, identityCase.byOwner);

    EXPECT_EQ(result.output, progress(kind.progressKind, name) + "Success.\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readFile(file), expectedConversion(kind, sampleContent));
    expectSameIdentity(identityOf(file), before);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{fileName});
}

INSTANTIATE_TEST_SUITE_P(Cases, NewFileIdentity,
                         ::testing::Combine(::testing::ValuesIn(identityCases),
                                            ::testing::ValuesIn(converterKinds())),
                         caseName);

// Identity the unprivileged caller cannot give back after a write: a file capability (only a
// privileged process may set one), set-ID bits of a file the caller may write but not chmod,
// a set-group-ID bit for a group the owner is not in.
std::string capabilityOfNobodysFile(const fs::path& file)
{
    giveTo(file, nobody, nogroup, 0755);
    return refusal("a file capability", setAttribute(file, "security.capability", netRawCapability));
}

std::string setIdBitsOfAGroupWritableFileOfRoot(const fs::path& file)
{
    giveTo(file, 0, nogroup, 06775);
    return "";
}

std::string setGroupIdForAGroupTheOwnerIsNotIn(const fs::path& file)
{
    giveTo(file, nobody, 0, 02755);
    return "";
}

const std::vector<IdentityCase> identityTheCallerCannotGive{
    {"FileCapability", "", true, capabilityOfNobodysFile},
    {"SetIdBitsOfAGroupWritableFileOfRoot", "", true, setIdBitsOfAGroupWritableFileOfRoot},
    {"SetGroupIdForAGroupTheOwnerIsNotIn", "", true, setGroupIdForAGroupTheOwnerIsNotIn},
};

class IdentityTheCallerCannotGive : public OnExt4AsRoot<std::tuple<IdentityCase, ConverterKind>> {};

// A write by nobody clears what nobody cannot put back: the run either keeps it, or fails
// before touching the file.
TEST_P(IdentityTheCallerCannotGive, IsKeptOrTheFileIsLeftAsItWas)
{
    const auto& [identityCase, kind] = GetParam();
    const std::string name = "level" + kind.suffix;
    const fs::path file = work.path() / name;
    if (const std::string refused = prepare(file, identityCase); !refused.empty())
        GTEST_SKIP() << refused;
    const FileIdentity before = identityOf(file);

    const RunResult result = run({kind.flag, name}, identityCase.byOwner);

    if (result.output == progress(kind.progressKind, name) + "Success.\n") {
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(readFile(file), expectedConversion(kind, sampleContent));
    } else {
        const std::vector<std::string> failures{kind.openMessage, kind.openForWritingMessage, kind.readMessage,
                                                kind.writeMessage};
        EXPECT_TRUE(std::any_of(failures.begin(), failures.end(), [&](const std::string& message) {
            return result.output == progress(kind.progressKind, name) + message + "\n";
        })) << result.output;
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(readFile(file), sampleContent);
    }
    expectSameIdentity(identityOf(file), before);
    EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{name});
}

INSTANTIATE_TEST_SUITE_P(Cases, IdentityTheCallerCannotGive,
                         ::testing::Combine(::testing::ValuesIn(identityTheCallerCannotGive),
                                            ::testing::ValuesIn(converterKinds())),
                         caseName);

} // namespace

} // namespace tileport
