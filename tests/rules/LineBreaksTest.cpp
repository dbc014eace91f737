// Multi-line fields give their text back with the line breaks the stored value had.
#include <gtest/gtest.h>

#include "rules/LineBreaks.h"

TEST(LineBreaks, AValueWrittenOnWindowsKeepsItsCrLf)
{
    struct Case {
        const char* edited;
        const char* original;
        const char* stored;
    } cases[] = {
        {"a\nb\nc", "x\r\ny", "a\r\nb\r\nc"},   {"a\nb", "x\ny", "a\nb"}, {"a\nb", "", "a\nb"},
        {"a\r\nb\nc", "x\r\ny", "a\r\nb\r\nc"}, {"\n", "\r\n", "\r\n"},   {"", "\r\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithLineBreaksOf(c.edited, c.original), c.stored) << c.edited;
}
