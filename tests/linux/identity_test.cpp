#include "tests/support/contentPatterns.hpp"
#include "tests/support/converterKinds.hpp"
#include "tests/support/expectedConversion.hpp"
#include "tests/support/linux/ext4Folder.hpp"
#include "tests/support/linux/fileIdentity.hpp"
#include "tests/support/linux/inodeFlags.hpp"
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

// Not text, so that an attribute copied as a C string would show.
const std::string binaryValue("gba\0\x01\xFF", 6);

const Bytes sampleContent = variedBytes(64);

// Owner before mode: a change of owner clears the set-ID bits.
void giveTo(const fs::path& file, uid_t owner, gid_t group, mode_t mode)
{
    if (::chown(file.c_str(), owner, group) != 0 || ::chmod(file.c_str(), mode) != 0)
        throw std::runtime_error("cannot give " + file.string() + " its owner and mode");
}

// To the user who converts the file in the cases run by its owner: nobody as root, else this user,
// so that those cases need no privilege to prepare.
void giveToTheOwner(const fs::path& file, mode_t mode)
{
    giveTo(file, unprivilegedUser(), unprivilegedGroup(), mode);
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

std::string accessAclOfTheOwner(const fs::path& file)
{
    giveToTheOwner(file, 0640);
    return refusal("an access ACL", setAccessAcl(file, "user::rw-,user:root:rw-,group::r--,mask::rw-,other::---"));
}

// The file is made before the folder gets its default ACL, so it has none of its own.
std::string plainModeUnderADefaultAcl(const fs::path& file)
{
    giveTo(file, nobody, nogroup, 0640);
    return refusal("a default ACL", setDefaultAcl(file.parent_path(),
                                                  "user::rwx,user:nobody:rwx,group::r-x,mask::rwx,other::r-x"));
}

// The owner's own folder, whose default ACL its owner set.
std::string plainModeUnderTheOwnersDefaultAcl(const fs::path& file)
{
    giveToTheOwner(file, 0640);
    giveTo(file.parent_path(), unprivilegedUser(), unprivilegedGroup(), 0755);
    return refusal("a default ACL", setDefaultAcl(file.parent_path(),
                                                  "user::rwx,user:root:rwx,group::r-x,mask::rwx,other::r-x"));
}

std::string userAttribute(const fs::path& file)
{
    giveToTheOwner(file, 0644);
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
    giveToTheOwner(file, 0644);
    return refusal("chattr S, d and A", changeInodeFlags(file, FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL, true));
}

// The flags besides S, d and A that an owner may set and ext4 keeps: u, s, t and c.
std::string moreInodeFlags(const fs::path& file)
{
    giveToTheOwner(file, 0644);
    return refusal("chattr u, s, t and c",
                   changeInodeFlags(file, FS_UNRM_FL | FS_SECRM_FL | FS_NOTAIL_FL | FS_COMPR_FL, true));
}

std::string setUserId(const fs::path& file)
{
    giveToTheOwner(file, 04755);
    return "";
}

// The owner's own group, so the bit is one its owner may keep.
std::string setGroupId(const fs::path& file)
{
    giveToTheOwner(file, 02755);
    return "";
}

std::string setIdBitsOfNobody(const fs::path& file)
{
    giveTo(file, nobody, nogroup, 06755);
    return "";
}

// A new file takes the folder's group, so the owner is given late, after the mode: that clears
// the set-user-ID bit, which must then be given again.
std::string setUserIdOfRootInAFolderOfAnotherGroup(const fs::path& file)
{
    giveTo(file.parent_path(), 0, nogroup, 02775);
    giveTo(file, 0, 0, 04755);
    return "";
}

std::string fileCapability(const fs::path& file)
{
    giveTo(file, 0, 0, 0755);
    return refusal("a file capability", setAttribute(file, "security.capability", netRawCapability));
}

std::string capabilityOfNobodysFile(const fs::path& file)
{
    giveTo(file, nobody, nogroup, 0755);
    return refusal("a file capability", setAttribute(file, "security.capability", netRawCapability));
}

struct IdentityCase {
    std::string name;
    std::string subfolder; // the file's folder in the work folder, empty for the work folder itself
    bool byOwner;          // converted by the unprivileged user, who owns the file; else by root
    bool secondLink;       // the file has a second name beside it
    Way way;
    // Gives the written file what the case is about; says why it cannot, or nothing. Where the
    // case is run by the owner, it needs no privilege unless the case's fixture says so.
    std::string (*giveIdentity)(const fs::path& file);
};

void PrintTo(const IdentityCase& identityCase, std::ostream* out)
{
    *out << identityCase.name;
}

const std::vector<IdentityCase> identityCases{
    {"AclLockingOutTheOwningGroup", "", false, false, Way::replaced, aclLockingOutTheOwningGroup},
    {"AccessAclByTheOwner", "", true, false, Way::replaced, accessAclOfTheOwner},
    {"PlainModeUnderADefaultAcl", "inherits", false, false, Way::replaced, plainModeUnderADefaultAcl},
    {"PlainModeUnderADefaultAclByTheOwner", "inherits", true, false, Way::replaced,
     plainModeUnderTheOwnersDefaultAcl},
    {"UserAttributeByTheOwner", "", true, false, Way::replaced, userAttribute},
    {"TrustedAndSecurityAttributesByRoot", "", false, false, Way::replaced, trustedAndSecurityAttributes},
    {"InodeFlagsByTheOwner", "", true, false, Way::replaced, inodeFlags},
    {"InodeFlagsByRoot", "", false, false, Way::replaced, inodeFlags},
    {"MoreInodeFlagsByTheOwner", "", true, false, Way::replaced, moreInodeFlags},
    {"SetUserIdByTheOwner", "", true, false, Way::replaced, setUserId},
    {"SetGroupIdByTheOwner", "", true, false, Way::replaced, setGroupId},
    // The new file is root's until it is given the owner, which clears set-ID bits given before.
    {"SetIdBitsOfAnotherUserByRoot", "", false, false, Way::replaced, setIdBitsOfNobody},
    {"SetUserIdOfRootInAGroupWritableFolderOfAnotherGroupByRoot", "shared", false, false, Way::replaced,
     setUserIdOfRootInAFolderOfAnotherGroup},
    {"FileCapabilityByRoot", "", false, false, Way::replaced, fileCapability},
    // Likewise a capability given before the owner.
    {"FileCapabilityOfAnotherUserByRoot", "", false, false, Way::replaced, capabilityOfNobodysFile},
    // A write in place clears the set-ID bits and the capability; they are given back after it.
    {"SetUserIdWithASecondLinkByTheOwner", "", true, true, Way::writtenInPlace, setUserId},
    {"FileCapabilityWithASecondLinkByRoot", "", false, true, Way::writtenInPlace, fileCapability},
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

// Files on ext4, for the ACLs, attributes and flags. A case run by root needs root; one run by
// the file's owner runs as nobody under root, and as the user running the tests otherwise.
template <typename Parameter>
class OnExt4 : public ::testing::TestWithParam<Parameter> {
protected:
    void SetUp() override
    {
        if (!std::get<0>(this->GetParam()).byOwner && !runningAsRoot())
            GTEST_SKIP() << "needs root: the file is converted by root";
        if (work.path().empty())
            GTEST_SKIP() << work.unavailableReason();
    }

    // The case's file, and its name for the tool, relative to the work folder.
    struct CaseFile {
        fs::path folder;
        std::string fileName;
        std::string name;
        fs::path path;
        std::vector<std::string> names; // every name in its folder
    };

    CaseFile caseFile(const IdentityCase& identityCase, const ConverterKind& kind) const
    {
        CaseFile file;
        file.folder = work.path() / identityCase.subfolder;
        fs::create_directories(file.folder);
        file.fileName = "level" + kind.suffix;
        file.name = identityCase.subfolder.empty() ? file.fileName : identityCase.subfolder + "/" + file.fileName;
        file.path = work.path() / file.name;
        file.names = {file.fileName};
        if (identityCase.secondLink)
            file.names.push_back("second" + kind.suffix);
        std::sort(file.names.begin(), file.names.end());
        return file;
    }

    // Writes the sample content with the case's identity, and the second link; why not, where the
    // file system refuses.
    static std::string prepare(const CaseFile& file, const IdentityCase& identityCase, const ConverterKind& kind)
    {
        writeFile(file.path, sampleContent);
        const std::string refused = identityCase.giveIdentity(file.path);
        if (refused.empty() && identityCase.secondLink)
            fs::create_hard_link(file.path, file.folder / ("second" + kind.suffix));
        return refused;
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

class NewFileIdentity : public OnExt4<std::tuple<IdentityCase, ConverterKind>> {};

TEST_P(NewFileIdentity, IsTheOldOnes)
{
    const auto& [identityCase, kind] = GetParam();
    const CaseFile file = caseFile(identityCase, kind);
    if (const std::string refused = prepare(file, identityCase, kind); !refused.empty())
        GTEST_SKIP() << refused;
    const FileIdentity before = identityOf(file.path);
    const ino_t inode = statusOf(file.path).st_ino;

    const RunResult result = run({kind.flag, file.name}, identityCase.byOwner);

    EXPECT_EQ(result.output, progress(kind.progressKind, file.name) + "Success.\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readFile(file.path), expectedConversion(kind, sampleContent));
    expectSameIdentity(identityOf(file.path), before);
    EXPECT_EQ(wayTaken(file.path, inode), identityCase.way);
    EXPECT_EQ(namesIn(file.folder), file.names);
}

INSTANTIATE_TEST_SUITE_P(Cases, NewFileIdentity,
                         ::testing::Combine(::testing::ValuesIn(identityCases),
                                            ::testing::ValuesIn(converterKinds())),
                         caseName);

// Identity the unprivileged caller cannot give back after a write: a file capability (only a
// privileged process may set one), set-ID bits of a file the caller may write but not chmod,
// a set-group-ID bit for a group the owner is not in.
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
    {"FileCapability", "", true, false, Way::writtenInPlace, capabilityOfNobodysFile},
    {"SetIdBitsOfAGroupWritableFileOfRoot", "", true, false, Way::writtenInPlace, setIdBitsOfAGroupWritableFileOfRoot},
    {"SetGroupIdForAGroupTheOwnerIsNotIn", "", true, false, Way::writtenInPlace, setGroupIdForAGroupTheOwnerIsNotIn},
};

// Run by nobody, on files only root can prepare.
class IdentityTheCallerCannotGive : public OnExt4<std::tuple<IdentityCase, ConverterKind>> {
protected:
    void SetUp() override
    {
        if (!runningAsRoot())
            GTEST_SKIP() << "needs root to give nobody files with what nobody could not set";
        OnExt4::SetUp();
    }
};

// A write by nobody would clear what nobody cannot put back: the run fails before touching the
// file, with the message for a file that may not be written.
TEST_P(IdentityTheCallerCannotGive, LeavesTheFileAsItWas)
{
    const auto& [identityCase, kind] = GetParam();
    const CaseFile file = caseFile(identityCase, kind);
    if (const std::string refused = prepare(file, identityCase, kind); !refused.empty())
        GTEST_SKIP() << refused;
    const FileIdentity before = identityOf(file.path);
    const ino_t inode = statusOf(file.path).st_ino;

    const RunResult result = run({kind.flag, file.name}, identityCase.byOwner);

    EXPECT_EQ(result.output, progress(kind.progressKind, file.name) + kind.openForWritingMessage + "\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(readFile(file.path), sampleContent);
    expectSameIdentity(identityOf(file.path), before);
    EXPECT_EQ(wayTaken(file.path, inode), identityCase.way);
    EXPECT_EQ(namesIn(file.folder), file.names);
}

INSTANTIATE_TEST_SUITE_P(Cases, IdentityTheCallerCannotGive,
                         ::testing::Combine(::testing::ValuesIn(identityTheCallerCannotGive),
                                            ::testing::ValuesIn(converterKinds())),
                         caseName);

} // namespace

} // namespace tileport
