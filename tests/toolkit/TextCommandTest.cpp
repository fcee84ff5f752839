/*
 * Tests text-command helpers: atoi-like integer parsing, splitting on "~", whole-text
 * case-insensitive matching and joining a name with fields.
 */
#include "toolkit/core/TextCommand.h"

#include <gtest/gtest.h>

#include <climits>

namespace sv
{
namespace
{
TEST (TextCommandTest, NumbersReadLikeAtoi)
{
    // Leading whitespace and one sign are skipped, parsing stops at the first non-digit, and text
    // with no digits gives 0. Values past int range clamp to INT_MAX or INT_MIN.
    const std::pair<const char*, int> cases[] = {
        { "48000", 48000 }, { "  \t\n512", 512 }, { "-7", -7 }, { "+3", 3 }, { "12abc", 12 },
        { "abc", 0 }, { "", 0 }, { "- 5", 0 }, { "99999999999999999999", INT_MAX }, { "-99999999999999999999", INT_MIN },
    };

    for (auto [text, expected] : cases)
        EXPECT_EQ (TextCommand::toInt (text), expected) << "'" << text << "'";
}

TEST (TextCommandTest, SplitKeepsEmptyFields)
{
    // A trailing tilde adds an empty last field, so there are four fields.
    auto fields = TextCommand::split ("open_view~~400~");
    ASSERT_EQ (fields.size(), 4);
    EXPECT_EQ (fields[0], "open_view");
    EXPECT_EQ (fields[1], "");
    EXPECT_EQ (fields[2], "400");
    EXPECT_EQ (fields[3], "");
    // An index past the end, 9 here, gives "".
    EXPECT_EQ (TextCommand::field (fields, 9), "");
}

TEST (TextCommandTest, WordsMatchWholeTextsWithoutRegardToCase)
{
    EXPECT_TRUE (TextCommand::matches ("CONNECTED", "connected"));
    EXPECT_TRUE (TextCommand::matches ("Connected", "connected"));
    // The whole text must match, so any extra field or suffix fails.
    EXPECT_FALSE (TextCommand::matches ("connected~1", "connected"));
    EXPECT_FALSE (TextCommand::matches ("connect", "connected"));
    EXPECT_FALSE (TextCommand::matches ("connectedx", "connected"));
}

TEST (TextCommandTest, MakeJoinsFieldsWithTildes)
{
    // An empty field still gets its separators, giving two tildes in a row.
    EXPECT_EQ (TextCommand::make ("ready_for_login", { "AB", "", "7" }), "ready_for_login~AB~~7");
    EXPECT_EQ (TextCommand::make ("disconnect"), "disconnect");
}
} // namespace
} // namespace sv
