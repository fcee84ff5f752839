// Narrowing an own object that other accounts can open: through its
// descriptor where the descriptor allows it, through /proc only for an
// O_PATH descriptor, so that an ordinary one is narrowed without /proc too.
#include "platform/OwnObjectsLinux.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace sv
{
namespace
{
struct NarrowingCase
{
    const char* name;
    bool pathOnly;   // an O_PATH descriptor, as the relay holds its FIFOs
    bool withoutProc;
    bool narrowed;
};

void PrintTo (const NarrowingCase& c, std::ostream* os)
{
    *os << c.name;
}

class LimitToOwnerTest : public ::testing::TestWithParam<NarrowingCase> {};

TEST_P (LimitToOwnerTest, NarrowsThroughTheDescriptorWhereItCan)
{
    const auto& row = GetParam();

    if (row.withoutProc && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to hide /proc from a thread";

    const auto path = test::makeTempFolder ("own").getChildFile ("object").getFullPathName().toStdString();
    const int made = ::open (path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE (made, 0);
    ASSERT_EQ (::fchmod (made, 0666), 0);
    ::close (made);

    const int descriptor = ::open (path.c_str(), (row.pathOnly ? O_PATH : O_RDWR) | O_CLOEXEC);
    ASSERT_GE (descriptor, 0);
    std::string refusal;

    if (row.withoutProc)
    {
        // A thread of its own unshares its mount namespace (the others keep
        // theirs), keeps its mounts from reaching any other namespace, and
        // covers /proc.
        bool hidden = false;
        std::thread narrowing ([&]
                               {
                                   hidden = ::unshare (CLONE_NEWNS) == 0
                                            && ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                                            && ::mount ("none", "/proc", "tmpfs", 0, nullptr) == 0
                                            && ::access ("/proc/self", F_OK) != 0;

                                   if (hidden)
                                       refusal = platform::limitToOwner (descriptor, "the object");
                               });
        narrowing.join();
        ASSERT_TRUE (hidden);
        ASSERT_EQ (::access ("/proc/self", F_OK), 0);
    }
    else
    {
        refusal = platform::limitToOwner (descriptor, "the object");
    }

    ::close (descriptor);
    struct stat info {};
    ASSERT_EQ (::stat (path.c_str(), &info), 0);

    if (row.narrowed)
    {
        EXPECT_EQ (refusal, "");
        EXPECT_EQ (info.st_mode & 0777, 0600u);
    }
    else
    {
        EXPECT_NE (refusal.find ("the object cannot be limited to this user"), std::string::npos) << refusal;
        EXPECT_EQ (info.st_mode & 0777, 0666u);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Descriptors, LimitToOwnerTest,
    ::testing::Values (NarrowingCase { "Ordinary", false, false, true },
                       NarrowingCase { "OrdinaryWithoutProc", false, true, true },
                       NarrowingCase { "PathOnly", true, false, true },
                       NarrowingCase { "PathOnlyWithoutProc", true, true, false }));
} // namespace
} // namespace sv
