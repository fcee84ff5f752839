#include "host/startup/VersionCheck.h"

#include <gtest/gtest.h>

namespace sv
{
namespace
{
TEST (VersionCheckTest, ComparesDottedPartsInOrder)
{
    struct Case
    {
        const char* remote;
        const char* local;
        bool newer;
    };

    const Case cases[] = {
        { "3.1.0", "3.0.15", true },
        { "3.0.16", "3.1.0", false },
        { "3.0.15", "3.0.15", false },
        { "3.0.15.1", "3.0.15", true },
        { "", "3.0.15", false },
        { "3.0.16", "3.0.15", true },
        { "2.9.99", "3.0.15", false },
        { "4", "3.0.15", true },
        { "3", "3.0.15", false },          // local parts beyond remote's are not looked at
        { "3.0.15.0", "3.0.15", false },   // a missing local part is 0
        { "3.0.15-beta", "3.0.15", false }, // atoi stops at the first non-digit
        { "3.0.x", "3.0.15", false },      // no digits: 0
        { " 3.1", "3.0.15", true },        // leading blanks and a sign are read
        { "+3.1", "3.0.15", true },
        { "-3.1", "3.0.15", false },
        { "3..16", "3.0.15", true },       // an empty part is 0: 3.0.16
        { "99999999999999999999.0", "3.0.15", true }, // saturates instead of wrapping
        { "3.0.15", "", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isNewerVersion (c.remote, c.local), c.newer) << c.remote << " against " << c.local;
}

TEST (VersionCheckTest, OnlyPlainVersionTextsReachAnObjectKey)
{
    struct Case
    {
        const char* json;
        const char* version;
    };

    const Case cases[] = {
        { R"({"v": "3.0.16"})", "3.0.16" },
        { R"({"v": "1.2.3-rc_1+b"})", "1.2.3-rc_1+b" },
        { R"({"v": 4})", "4" },
        { R"({"other": "1"})", "" },
        { R"({"v": "1/../../x"})", "" },
        { R"({"v": "1.."})", "" },
        { R"({"v": "1?x=2"})", "" },
        { R"({"v": "1#f"})", "" },
        { R"({"v": "1%2F2"})", "" },
        { R"({"v": "1 2"})", "" },
        { R"({"v": "1\\2"})", "" },
        { R"({"v": "1\n"})", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (readVersion (juce::JSON::parse (c.json), "v"), c.version) << c.json;
}
} // namespace
} // namespace sv
