// Deep-link parsing and the login commands that carry its values.
#include "tests/host/pipe/HostPipeFixture.h"

namespace sv
{
namespace
{
// A stored link from earlier lets a case check whether a later line replaces, keeps or clears the
// values.
struct DeepLinkCase
{
    const char* earlier;                 // a link parsed before, "" for none
    const char* commandLine;
    std::vector<juce::String> expected;  // empty: nothing stored
};

// Names the case in CTest's test name (instead of its raw bytes).
void PrintTo (const DeepLinkCase& c, std::ostream* os)
{
    // An empty command line is printed as "(empty)", so those cases still get a readable name.
    const auto shown = [] (const char* line) { return *line != 0 ? line : "(empty)"; };
    *os << shown (c.commandLine);

    if (*c.earlier != 0)
        *os << " after " << c.earlier;
}

class DeepLinkTest : public ::testing::TestWithParam<DeepLinkCase>
{
protected:
    void SetUp() override { ProcessWide<DeepLinkValues>::create(); }
    void TearDown() override { ProcessWide<DeepLinkValues>::destroy(); }
};

TEST_P (DeepLinkTest, StoresTheThreeValuesOfTheLink)
{
    // Cases without an earlier link parse "", which stores nothing, as the empty-line case shows.
    parseDeepLink (GetParam().earlier);
    parseDeepLink (GetParam().commandLine);
    EXPECT_EQ (getDeepLinkValues(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (
    Links, DeepLinkTest,
    ::testing::Values (
        DeepLinkCase { "", "app://collab_code=AB&referral_id=&session_id=7", { "AB", "", "7" } },
        DeepLinkCase { "", "app://Collab_Code=AB", { "AB", "0", "0" } },
        DeepLinkCase { "", "app://REFERRAL_ID=R&Referral_Id=S", { "0", "S", "0" } },
        DeepLinkCase { "", "app:collab_code=1", {} },
        DeepLinkCase { "", "", {} },
        DeepLinkCase { "app://collab_code=OLD", "app:collab_code=1", { "OLD", "0", "0" } },
        DeepLinkCase { "app://collab_code=OLD", "", { "OLD", "0", "0" } },
        DeepLinkCase { "app://collab_code=OLD&session_id=5", "app://x", { "0", "0", "0" } },
        DeepLinkCase { "", "app://collab_code", { "", "0", "0" } },
        DeepLinkCase { "", "app://SESSION_ID=1&session_id=2&other=9", { "0", "0", "2" } },
        DeepLinkCase { "", "app:/", { "0", "0", "0" } },
        DeepLinkCase { "", "app://collab_code=A/session_id=B", { "A", "0", "0" } },
        DeepLinkCase { "", "app:///collab_code=A", { "0", "0", "0" } }));

using LoginCommandTest = test::HostPipeFixture;

TEST_F (LoginCommandTest, ASecondLaunchWithoutALinkSendsTheEarlierValuesOrZeros)
{
    test::RawPipePeer peer;
    connectPeer (peer);

    sendLoginCommand (true);
    EXPECT_TRUE (peer.waitForFrame ("connect_to_studio~0~0~0"));

    // The second line holds no link, so the earlier C and R stay for the next command.
    parseDeepLink ("app://referral_id=R&collab_code=C");
    parseDeepLink ("no link here");
    sendLoginCommand (true);
    EXPECT_TRUE (peer.waitForFrame ("connect_to_studio~C~R~0"));
}
} // namespace
} // namespace sv
