/*
 * Reads part of a large generated text line by line, closes the reader early and checks that no
 * more lines come while the line count stays and no error is reported.
 */
#include "Files/TextLines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

TEST(TextLines, CloseEndsTheLinesAndKeepsTheLineNumber)
{
    // Blocks large enough that the buffer has grown past its first size.
    std::string text;
    for (int i = 0; i < 20000; i++)
        text += "v " + std::to_string(i) + " 0 0\n";
    std::istringstream in(text);
    TextLines lines(in);
    const char* line;
    std::size_t length;
    for (int i = 0; i < 12345; i++)
        ASSERT_TRUE(lines.next(line, length));
    // The lines are numbered from 0, so the 12345th holds 12344.
    EXPECT_EQ(std::string(line, length), "v 12344 0 0");
    lines.close();
    EXPECT_FALSE(lines.next(line, length));
    EXPECT_FALSE(lines.next(line, length));
    EXPECT_EQ(lines.lineNumber(), 12345);
    EXPECT_FALSE(lines.tooLong());
    EXPECT_FALSE(lines.readFailed());
}
