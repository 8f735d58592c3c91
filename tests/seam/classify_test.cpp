#include "rewrite/answer.hpp"

#include <gtest/gtest.h>

#include <cerrno>

// The one reading of the system's errors: for the call it answers, what the caller does next.

namespace tileport {

namespace {

using platform::Call;
using platform::Step;

struct Reading {
    const char* name;
    Call call;
    int error;
    Step step;
};

void PrintTo(const Reading& r, std::ostream* out)
{
    *out << r.name;
}

class Classify : public testing::TestWithParam<Reading> {};

TEST_P(Classify, SaysWhatTheCallerDoesNext)
{
    const Reading& r = GetParam();
    const platform::Answer answer = platform::classify(r.call, r.error);
    EXPECT_EQ(answer.step, r.step);
    EXPECT_EQ(answer.error, r.error);
}

const Reading readings[] = {
    {"NoErrorIsDone", Call::lookUp, 0, Step::done},
    {"NameMissing", Call::lookUp, ENOENT, Step::missing},
    {"PathThroughAFile", Call::lookUp, ENOTDIR, Step::missing},
    {"LookUpDenied", Call::lookUp, EACCES, Step::failed},
    {"NewNameTaken", Call::createFile, EEXIST, Step::exists},
    {"LinkNameTaken", Call::nameFile, EEXIST, Step::exists},
    {"ReadInterrupted", Call::read, EINTR, Step::interrupted},
    {"WriteInterrupted", Call::write, EINTR, Step::interrupted},
    {"WriteAtInterrupted", Call::writeAt, EINTR, Step::interrupted},
    {"OnlyTransfersAreAskedAgain", Call::createFile, EINTR, Step::failed},
    {"ReadOfAFileOpenedToBeWritten", Call::read, EBADF, Step::nextWay},
    {"WriteAtIntoAStream", Call::writeAt, ESPIPE, Step::nextWay},
    {"WriteFails", Call::write, EIO, Step::failed},
    {"FolderOnAReadOnlyMount", Call::createFile, EROFS, Step::closedHere},
    {"FolderClosedToTheCaller", Call::createFile, EACCES, Step::closedHere},
    {"NoUnnamedFiles", Call::createFile, EOPNOTSUPP, Step::nextWay},
    {"SwapOnAMountPoint", Call::exchange, EBUSY, Step::closedHere},
    {"SwapUnsupported", Call::exchange, EINVAL, Step::nextWay},
    {"SwappedNameGone", Call::exchange, ENOENT, Step::changed},
    {"RenameOnAMountPoint", Call::rename, EBUSY, Step::nextWay},
    {"NoProcToLinkThrough", Call::nameFile, ENOENT, Step::nextWay},
    {"WritingDenied", Call::openToWrite, EACCES, Step::nextWay},
    {"OpenFails", Call::openToWrite, EIO, Step::failed},
    {"ReopenRefused", Call::reopen, EIO, Step::nextWay},
    {"FilterRefuses", Call::other, EPERM, Step::nextWay},
    {"NoRoomAhead", Call::allocate, ENOSPC, Step::failed},
    {"NoCloneAcrossFileSystems", Call::clone, EXDEV, Step::nextWay},
    {"NoAttributesKept", Call::attributes, ENOTTY, Step::nextWay},
};

INSTANTIATE_TEST_SUITE_P(Errors, Classify, testing::ValuesIn(readings),
                         [](const testing::TestParamInfo<Reading>& info) { return std::string(info.param.name); });

} // namespace

} // namespace tileport
