/*
 * Checks a string class whose stored count includes the terminating NUL, together with the
 * formatting and sorting helpers built around it. The tests look at two levels: the visible text,
 * read up to the first NUL, and the raw count, capacity and bytes underneath. A string made from a
 * null pointer has no buffer at all but still reads as empty, and many tests pass one in to fix
 * how each operation treats it. Table rows build their own strings, so they do not depend on each
 * other; the locale test changes process-wide state and puts it back.
 */
#include "Base/GrowString.h"
#include "Base/FormatString.h"
#include "Base/StringList.h"

#include <QString>

#include <gtest/gtest.h>
#include <clocale>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Reads through cStr, so it stops at the first NUL and gives "" for a string without a buffer.
// Bytes stored past that NUL do not show here; tests that care about them look at data or count.
std::string text(const GrowString& s)
{
    return std::string(s.cStr());
}

// A string is normal when its count is its visible length plus one and its last stored
// byte is the only NUL: the state every building or editing operation leaves.
::testing::AssertionResult isNormal(const GrowString& s)
{
    // Must come first: with a count of 0 the next check would read data[-1].
    if (s.count < 1 || s.capacity < s.count)
        return ::testing::AssertionFailure() << "count " << s.count << " capacity " << s.capacity;
    // The last stored byte is tested before strlen runs, so strlen finds a NUL within the stored
    // bytes at the latest.
    if (s.data[s.count - 1] != 0 || int(std::strlen(s.data)) != s.count - 1)
        return ::testing::AssertionFailure() << "not terminated at count - 1";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(GrowString, StoredLengthAndCapacityOfEachWayOfMakingAString)
{
    struct Case {
        const char* what;
        std::function<GrowString()> make;
        // Text of n characters stores n + 1 bytes. Building from text or a character array leaves
        // one spare byte, so "abc" has count 4 and capacity 5, while copying or assigning another
        // string takes room for the stored bytes alone, 4 and 4.
        int count, capacity;
        const char* text;
    } cases[] = {
        {"default", [] { return GrowString(); }, 1, 2, ""},
        {"text of three", [] { return GrowString("abc"); }, 4, 5, "abc"},
        {"empty text", [] { return GrowString(""); }, 1, 2, ""},
        {"character array of five",
         [] {
             GrowArray<char> chars;
             for (char c : std::string("abcde"))
                 chars.append(c);
             return GrowString(chars);
         },
         6, 7, "abcde"},
        {"copy of abc",
         [] {
             GrowString abc("abc");
             GrowString copy(abc);
             return copy;
         },
         4, 4, "abc"},
        {"assigned text",
         [] {
             GrowString s("a much longer text");
             s = "hello";
             return s;
         },
         6, 7, "hello"},
        {"assigned string",
         [] {
             GrowString s("a much longer text");
             GrowString abc("abc");
             s = abc;
             return s;
         },
         4, 4, "abc"},
        {"assigned a string without buffer",
         [] {
             // The source has no buffer, yet the target ends as a proper empty string with count 1
             // and capacity 2, not as a second string without a buffer.
             GrowString s("x");
             GrowString none(static_cast<const char*>(nullptr));
             s = none;
             return s;
         },
         1, 2, ""},
        {"null text", [] { return GrowString(static_cast<const char*>(nullptr)); }, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrowString s = c.make();
        EXPECT_EQ(s.count, c.count);
        EXPECT_EQ(s.capacity, c.capacity);
        // The length is one less than the count, except without a buffer, where the count is 0 and
        // the length must not become -1.
        EXPECT_EQ(s.length(), c.count > 0 ? c.count - 1 : 0);
        EXPECT_EQ(text(s), c.text);
    }

    GrowString nullMade(static_cast<const char*>(nullptr));
    EXPECT_EQ(nullMade.data, nullptr);
    // Without a buffer, cStr hands out the text of the shared static empty string, so callers get
    // a valid pointer instead of null.
    EXPECT_EQ(nullMade.cStr(), GrowString::staticEmptyString.cStr());
    EXPECT_TRUE(nullMade == GrowString("")) << "reads as the empty string";
}

TEST(GrowString, CopyKeepsBytesExactlyAndAssignmentNormalises)
{
    GrowString s("abcdef");
    s.data[2] = 0; // a NUL inside, as a raw write might leave it
    // The copy constructor takes all 7 stored bytes, including those behind the inner NUL, and
    // does not cut the text.
    GrowString copy(s);
    EXPECT_EQ(copy.count, 7);
    EXPECT_EQ(copy.capacity, 7);
    EXPECT_EQ(std::memcmp(copy.data, "ab\0def", 7), 0);

    GrowString assigned;
    // Assignment cuts at the inner NUL, leaving "ab" and a count of 3, but the capacity of 7 shows
    // that room was taken for the whole source.
    assigned = s;
    EXPECT_EQ(text(assigned), "ab");
    EXPECT_EQ(assigned.count, 3);
    EXPECT_EQ(assigned.capacity, 7);

    GrowString self("same");
    // Self-assignment, and below it text from inside the string's own buffer: the source must be
    // read before that buffer is released or overwritten.
    self = self;
    EXPECT_EQ(text(self), "same");
    self = self.cStr() + 2; // text from its own buffer
    EXPECT_EQ(text(self), "me");
    self = static_cast<const char*>(nullptr);
    EXPECT_EQ(text(self), "me") << "null text leaves the string unchanged";
}

TEST(GrowString, TerminateCutsAtFirstNulAndGrowsForTheTerminator)
{
    GrowString s("abcd");
    s.data[1] = 0;
    // terminate returns the visible length and sets the count to one more, here 1 and 2.
    EXPECT_EQ(s.terminate(), 1);
    EXPECT_EQ(s.count, 2);

    GrowString full("ab");
    // All 4 bytes of room count as stored and none is NUL, so the length is 4 and the terminator
    // needs a fifth byte, which doubles the room to 8.
    full.count = full.capacity; // no NUL among the stored bytes
    std::memset(full.data, 'x', size_t(full.capacity));
    int capacity = full.capacity;
    EXPECT_EQ(full.terminate(), capacity);
    EXPECT_EQ(full.capacity, capacity * 2);
    EXPECT_TRUE(isNormal(full));

    GrowString none(static_cast<const char*>(nullptr));
    // A string without a buffer gains one that holds just the terminator.
    EXPECT_EQ(none.terminate(), 0);
    EXPECT_EQ(none.count, 1);
    EXPECT_EQ(none.capacity, 2);
}

TEST(GrowString, ReadingOperations)
{
    GrowString s("a.b.c");
    EXPECT_EQ(s.charAt(0), 'a');
    EXPECT_EQ(s.charAt(5), 0) << "the terminator";
    // An index outside the stored bytes, on either side, reads as 0 rather than failing.
    EXPECT_EQ(s.charAt(6), 0);
    EXPECT_EQ(s.charAt(-1), 0);
    EXPECT_EQ(s.indexOf('.'), 1);
    EXPECT_EQ(s.lastIndexOf('.'), 3);
    EXPECT_EQ(s.indexOf('z'), -1);
    EXPECT_EQ(GrowString(static_cast<const char*>(nullptr)).indexOf('a'), -1);
}

TEST(GrowString, ComparisonAndOrder)
{
    EXPECT_TRUE(GrowString("abc") == GrowString("abc"));
    EXPECT_TRUE(GrowString("abc") != GrowString("abd"));
    EXPECT_TRUE(GrowString("abc") != GrowString("ab"));
    // The order follows the characters, not the length: "b" comes after the longer "abc".
    EXPECT_TRUE(GrowString("b") > GrowString("abc"));
    EXPECT_FALSE(GrowString("abc") > GrowString("abc"));
    EXPECT_TRUE(GrowString("File.TNA").equalsIgnoreCase("file.tna"));
    EXPECT_FALSE(GrowString("file").equalsIgnoreCase(nullptr));
    EXPECT_TRUE(GrowString("/home/user").startsWith("/home"));
    EXPECT_FALSE(GrowString("/ho").startsWith("/home"));
}

TEST(GrowString, ConcatenationLeavesItsLeftOperandAlone)
{
    GrowString left("abc");
    GrowString joined = left + GrowString("def");
    EXPECT_EQ(text(joined), "abcdef");
    EXPECT_TRUE(isNormal(joined));
    EXPECT_EQ(text(left), "abc");
    EXPECT_EQ(left.count, 4);

    EXPECT_EQ(text(left + "/x"), "abc/x");
    EXPECT_EQ(text(left + '!'), "abc!");
    // An int operand is added as decimal text with its sign, while the char above it is added as a
    // character.
    EXPECT_EQ(text(left + -42), "abc-42");
    EXPECT_EQ(text("pre" + left), "preabc");
    // An operand without a buffer counts as empty on either side.
    EXPECT_EQ(text(GrowString(static_cast<const char*>(nullptr)) + "x"), "x");
    EXPECT_EQ(text(left + GrowString(static_cast<const char*>(nullptr))), "abc");
}

TEST(GrowString, AppendingInPlace)
{
    GrowString s;
    for (int i = 0; i < 1000; i++)
        s += char('a' + i % 26);
    EXPECT_EQ(s.length(), 1000);
    EXPECT_TRUE(isNormal(s));
    // 1000 characters and the terminator need 1001 bytes.
    EXPECT_LE(s.capacity, 2048) << "doubling, not one allocation per character";

    GrowString t("ab");
    // Adding a NUL leaves no trace: the count stays 3, so the next append continues right after
    // "ab".
    t += '\0';
    EXPECT_EQ(text(t), "ab");
    EXPECT_EQ(t.count, 3);
    t += 7;
    t += "cd";
    t += GrowString("ef");
    EXPECT_EQ(text(t), "ab7cdef");
    // The source is the string's own buffer, which may move as it grows. The 7 characters become
    // 14, and offset 12 below then points at the final "ef".
    t += t;
    EXPECT_EQ(text(t), "ab7cdefab7cdef");
    t += t.cStr() + 12;
    EXPECT_EQ(text(t), "ab7cdefab7cdefef");

    GrowString none(static_cast<const char*>(nullptr));
    none += 'x';
    EXPECT_EQ(text(none), "x");
    EXPECT_TRUE(isNormal(none));
}

TEST(GrowString, SetCharGrowsAndIgnoresNegativeIndexes)
{
    GrowString s("ab");
    s.setChar(0, 'X');
    EXPECT_EQ(text(s), "Xb");
    // Index 2 held the NUL, so a new terminator has to follow at index 3 and the count rises to 4.
    s.setChar(2, 'c'); // over the terminator: extends the text
    EXPECT_EQ(text(s), "Xbc");
    EXPECT_TRUE(isNormal(s));
    s.setChar(-1, 'z');
    EXPECT_EQ(text(s), "Xbc");
    EXPECT_EQ(s.count, 4);
    s.setChar(40, 'q'); // past a NUL: stored, but the visible text ends at the NUL
    EXPECT_EQ(text(s), "Xbc");
    // Index 40 needs 41 bytes of room. The count still goes back to 4, as the NUL at index 3 ends
    // the text.
    EXPECT_GE(s.capacity, 41);
    EXPECT_TRUE(isNormal(s));
}

TEST(GrowString, SwapInsertAndRemove)
{
    GrowString s("abcd");
    s.swapChars(0, 3);
    EXPECT_EQ(text(s), "dbca");
    // An index past the stored bytes makes the swap do nothing.
    s.swapChars(0, 9);
    EXPECT_EQ(text(s), "dbca");
    // Index 4 is the terminator, which a swap may move; the count is then cut to match the shorter
    // text.
    s.swapChars(1, 4); // moves the NUL in: text cut at index 1
    EXPECT_EQ(text(s), "d");

    GrowString t("ace");
    t.insertCharAt(1, 'b');
    t.insertCharAt(3, 'd');
    EXPECT_EQ(text(t), "abcde");
    t.insertCharAt(5, 'f'); // before the terminator
    EXPECT_EQ(text(t), "abcdef");
    // Unlike the array's insertAt, an index out of range is ignored, not moved to the nearest end.
    t.insertCharAt(99, 'z');
    t.insertCharAt(-1, 'z');
    EXPECT_EQ(text(t), "abcdef");
    EXPECT_TRUE(isNormal(t));

    // The arguments are a start and a number of characters, so "bc" goes. A number that runs past
    // the end, as in the next call, stops at the end.
    t.remove(1, 2);
    EXPECT_EQ(text(t), "adef");
    t.remove(2, 100);
    EXPECT_EQ(text(t), "ad");
    EXPECT_TRUE(isNormal(t));
    // The two positions are -1 and 0, and only 0 exists, so just the "a" is removed.
    t.remove(-1, 2);
    EXPECT_EQ(text(t), "d");
}

TEST(GrowString, TakeTrailingNumber)
{
    struct Case {
        const char* in;
        // The digits at the very end are cut off and returned. Leading zeros go with them, so
        // "file007" gives 7 and "file", and a value too large for an int is held at 2147483647.
        // The result 0 also stands for no digits at the end, as in "a1b".
        int number;
        const char* rest;
    } cases[] = {
        {"file007", 7, "file"}, {"save12", 12, "save"}, {"123", 123, ""},
        {"abc", 0, "abc"},      {"", 0, ""},             {"a1b", 0, "a1b"},
        {"x99999999999999", 2147483647, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        GrowString s(c.in);
        EXPECT_EQ(s.takeTrailingNumber(), c.number);
        EXPECT_EQ(text(s), c.rest);
        EXPECT_TRUE(isNormal(s));
    }
}

TEST(GrowString, CuttingOperations)
{
    GrowString abcd("abcd");
    // Both indexes are inclusive and may come in either order, so 2 and 0 give the characters 0 to
    // 2. An index outside the text, as in the calls with 9 and -1, gives an empty string instead
    // of a shortened piece.
    EXPECT_EQ(text(abcd.substring(2, 0)), "abc");
    EXPECT_EQ(text(abcd.substring(1, 1)), "b");
    EXPECT_EQ(text(abcd.substring(0, 9)), "");
    EXPECT_EQ(text(abcd.substring(-1, 2)), "");
    EXPECT_EQ(text(abcd.right(2)), "cd");
    // Asking for more than there is returns the whole text.
    EXPECT_EQ(text(abcd.right(10)), "abcd");

    struct Case {
        const char* in;
        // The first occurrence splits the text, so "a=b=c" gives "a" and "b=c". Without the
        // character, before returns everything and after nothing.
        char c;
        const char* before;
        const char* after;
    } cases[] = {
        {"key=value", '=', "key", "value"},
        {"novalue", '=', "novalue", ""},
        {"=x", '=', "", "x"},
        {"a=b=c", '=', "a", "b=c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(text(GrowString(c.in).before(c.c)), c.before);
        EXPECT_EQ(text(GrowString(c.in).after(c.c)), c.after);
    }

    // The last dot splits off the extension. A dot in first place counts too, so ".hidden" is all
    // extension and leaves an empty name.
    struct Ext {
        const char* in;
        const char* extension;
        const char* without;
    } extensions[] = {
        {"a.b.c", "c", "a.b"}, {"name", "", "name"}, {".hidden", "hidden", ""},
        {".x", "x", ""},       {"dir/car.tna", "tna", "dir/car"},
    };
    for (const Ext& e : extensions) {
        SCOPED_TRACE(e.in);
        EXPECT_EQ(text(GrowString(e.in).extensionPart()), e.extension);
        EXPECT_EQ(text(GrowString(e.in).withoutExtension()), e.without);
    }
}

TEST(GrowString, FirstWordKeepsQuotedBlanksTogether)
{
    GrowString s("  \"two words\" second");
    EXPECT_EQ(text(s.firstWord()), "\"two words\"");
    // firstWord only looks; takeFirstWord also removes the word and the blanks before it. The
    // blank behind the word stays, which is why " second" remains. Quotes are kept as part of the
    // word.
    EXPECT_EQ(text(s.takeFirstWord()), "\"two words\"");
    EXPECT_EQ(text(s), " second");
    EXPECT_EQ(text(s.takeFirstWord()), "second");
    EXPECT_EQ(text(s), "");
    EXPECT_EQ(text(s.takeFirstWord()), "");

    // Tabs, carriage returns and line feeds separate words just as spaces do.
    GrowString lines("\tvalue\t1.5\r\nnext");
    EXPECT_EQ(text(lines.takeFirstWord()), "value");
    EXPECT_EQ(text(lines.takeFirstWord()), "1.5");
    EXPECT_EQ(text(lines.takeFirstWord()), "next");

    GrowString blanks(" \t\n ");
    EXPECT_EQ(text(blanks.takeFirstWord()), "");
    EXPECT_EQ(text(blanks), "") << "a string without a word becomes empty";
    EXPECT_TRUE(isNormal(blanks));

    // A quote that is never closed runs to the end of the text, and one in the middle of a word,
    // as in the next case, still protects the blanks up to its partner.
    GrowString unclosed("\"open quote runs on");
    EXPECT_EQ(text(unclosed.firstWord()), "\"open quote runs on");
    GrowString inner("a\"b c\"d e");
    EXPECT_EQ(text(inner.firstWord()), "a\"b c\"d");
}

TEST(GrowString, ParseDoubleInTheCLocale)
{
    struct Case {
        const char* in;
        // The whole text must be a finite number. A leading space passes but a leading line feed
        // or a trailing space does not, and 1e999 is refused because it overflows a double.
        bool ok;
        double value;
    } cases[] = {
        {" 5", true, 5.0},  {"1e3", true, 1000.0}, {"-0.25", true, -0.25},
        {"5 ", false, 0},   {"", false, 0},        {"5m", false, 0},
        {"\n5", false, 0},  {"nan", false, 0},     {"inf", false, 0},
        {"-infinity", false, 0}, {"1e999", false, 0}, {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // 42 is no row's value, so a write on failure would show.
        double out = 42.0;
        EXPECT_EQ(GrowString(c.in).parseDouble(&out), c.ok);
        EXPECT_EQ(out, c.ok ? c.value : 42.0) << "refused text leaves out untouched";
    }
    EXPECT_FALSE(GrowString("1").parseDouble(nullptr));
    double out = 1.0;
    EXPECT_FALSE(GrowString(static_cast<const char*>(nullptr)).parseDouble(&out));

    EXPECT_EQ(GrowString("2.5x").toDouble(), 2.5);
    EXPECT_EQ(GrowString("word").toDouble(), 0.0);
    EXPECT_EQ(GrowString("nan").toDouble(), 0.0);
}

TEST(GrowString, NumbersIgnoreTheUserLocale)
{
    // Where a comma locale is installed, reading and writing must still use ".".
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because a later setlocale call may overwrite the string the pointer
    // refers to.
    std::string saved = previous ? previous : "C";
    const char* locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    bool switched = false;
    // The first locale that can be set is used. With none installed the checks still run, and the
    // log says so at the end.
    for (const char* l : locales)
        if (std::setlocale(LC_NUMERIC, l)) {
            switched = true;
            break;
        }
    double out = 0;
    EXPECT_TRUE(GrowString("1.5").parseDouble(&out));
    EXPECT_EQ(out, 1.5);
    EXPECT_EQ(GrowString("0.75").toDouble(), 0.75);
    GrowString f;
    f = 2.5f;
    EXPECT_EQ(text(f), "2.500000");
    // The locale belongs to the whole process, so later tests would inherit it. The checks above
    // use EXPECT, which lets a failing test still reach this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!switched)
        GTEST_LOG_(INFO) << "no comma locale installed; checked in the current locale only";
}

TEST(GrowString, ReplaceAll)
{
    struct Case {
        const char* in;
        const char* find;
        const char* replacement;
        const char* out;
    } cases[] = {
        {"a\\\\b", "\\", "/", "a//b"},
        {"two  blanks", " ", "_", "two__blanks"},
        {"aaa", "a", "aa", "aaaaaa"}, // inserted text is not searched again
        {"aaaa", "aa", "b", "bb"},    // no overlapping matches
        {"abcabc", "bc", "", "aa"},
        {"abab", "ab", "", ""},
        {"nothing", "x", "y", "nothing"},
        {"ends with a", "a", "[A]", "ends with [A]"},
        {"", "x", "y", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        GrowString s(c.in);
        // The search goes on behind each match in the source, so "aaaa" with "aa" matches at 0 and
        // 2 and gives "bb".
        GrowString out = s.replaceAll(c.find, c.replacement);
        EXPECT_EQ(text(out), c.out);
        EXPECT_TRUE(isNormal(out));
        EXPECT_EQ(text(s), c.in) << "the source is not changed";
    }
}

TEST(GrowString, PathParts)
{
    struct Case {
        const char* path;
        // Backslashes come back as "/". The directory keeps its closing slash, but a last part
        // without a dot, as in "/a/b/c", stays in it, and a bare "c.tna" is returned whole.
        const char* directory;
        const char* fileName;
        // Everything up to and including the first separator is dropped, so a leading slash alone
        // counts as the first component, and a path without a separator becomes empty.
        const char* withoutFirst;
    } cases[] = {
        {"/a/b/c.tna", "/a/b/", "c.tna", "a/b/c.tna"},
        {"\\a\\b\\c.tna", "/a/b/", "c.tna", "a/b/c.tna"},
        {"/a/b/c", "/a/b/c", "c", "a/b/c"},
        {"c.tna", "c.tna", "c.tna", ""},
        {"/a/b/", "/a/b/", "", "a/b/"},
        {"C:\\scenes\\car.tna", "C:/scenes/", "car.tna", "scenes/car.tna"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        GrowString p(c.path);
        EXPECT_EQ(text(p.directoryPart()), c.directory);
        EXPECT_EQ(text(p.fileNamePart()), c.fileName);
        EXPECT_EQ(text(p.withoutFirstComponent()), c.withoutFirst);
    }

    GrowString file("/home/user/scenes/car.tna");
    // The base may end in a slash or not. For a path outside the base, relativeTo returns it whole
    // while relativeToOrEmpty returns nothing.
    EXPECT_EQ(text(file.relativeTo("/home/user")), "scenes/car.tna");
    EXPECT_EQ(text(file.relativeTo("/home/user/")), "scenes/car.tna");
    EXPECT_EQ(text(file.relativeTo("/other")), "/home/user/scenes/car.tna");
    EXPECT_EQ(text(file.relativeToOrEmpty("/home/user")), "scenes/car.tna");
    EXPECT_EQ(text(file.relativeToOrEmpty("/other")), "");
}

TEST(GrowString, ElidedPath)
{
    struct Case {
        const char* in;
        // The limit is a target, not a guarantee: the first row shortens 32 characters to 31 for a
        // limit of 30. The last component is never cut, so the final row even comes out two
        // characters longer than it went in.
        int maxLength;
        const char* out;
    } cases[] = {
        {"/home/user/scenes/models/car.tna", 30, "/.../user/scenes/models/car.tna"},
        {"/a/b", 30, "/a/b"},
        {"/short/path.tna", 30, "/short/path.tna"},
        {"home/user/a-very-long-folder-name/another/car.tna", 20, "home/.../another/car.tna"},
        {"C:\\users\\someone\\documents\\scenes\\car.tna", 25,
         "C:\\...\\scenes\\car.tna"},
        {"/only-one-separator-but-very-long-indeed.tna", 10,
         "/only-one-separator-but-very-long-indeed.tna"},
        {"/a/averyveryveryverylongfilename.tna", 10, "/.../averyveryveryverylongfilename.tna"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(text(GrowString(c.in).elidedPath(c.maxLength)), c.out);
    }
}

TEST(GrowString, QtTextIsUtf8)
{
    // The literal is split after \xa4 because the "d" and "e" that follow are hex digits and would
    // be read as part of the escape.
    QString name = QString::fromUtf8("Sch\xc3\xa4" "del \xe2\x82\xac");
    GrowString g = GrowString::fromQString(name);
    EXPECT_EQ(text(g), "Sch\xc3\xa4" "del \xe2\x82\xac");
    EXPECT_EQ(g.toQString(), name);
    EXPECT_TRUE(GrowString::fromQString(QString()).isEmpty());
}

TEST(GrowString, ListsOfStringsGrowAndCopy)
{
    GrowArray<GrowString> list;
    for (int i = 0; i < 100; i++)
        list.append(GrowString("item") + i);
    list.append(list[0]); // an element of the list itself, across a growth
    EXPECT_EQ(list.count, 101);
    EXPECT_EQ(text(list[37]), "item37");
    EXPECT_EQ(text(list[100]), "item0");
    GrowArray<GrowString> copy(list);
    // Removing from the list must not reach the copy, which keeps its own elements.
    list.removeAt(0);
    EXPECT_EQ(text(copy[0]), "item0");
    EXPECT_EQ(text(list[0]), "item1");
}

TEST(FormatString, FormatsInTheCLocaleAndFitsLongOutput)
{
    EXPECT_EQ(text(formatString("Saving %s, please wait...", "car.tna")),
              "Saving car.tna, please wait...");
    EXPECT_EQ(text(formatString("%d %.2f %i", 3, 1.5, -7)), "3 1.50 -7");
    EXPECT_EQ(formatQString("%s \xe2\x82\xac", "cost"), QString::fromUtf8("cost \xe2\x82\xac"));

    // Far past the 10,000 characters a fixed buffer would hold.
    std::string longPath = "/" + std::string(20000, 'p') + "/car.tna";
    GrowString s = formatString("Saving %s, please wait...", longPath.c_str());
    // The fixed text around the path is 23 characters: 7 before it and 16 after.
    EXPECT_EQ(s.length(), int(longPath.size()) + 23);
    EXPECT_EQ(text(s.right(24)), "/car.tna, please wait...");
    QString q = formatQString("%s!", longPath.c_str());
    EXPECT_EQ(q.size(), int(longPath.size()) + 1);

    EXPECT_EQ(text(formatString("%s", "")), "");
    debugPrint("nothing is shown: %d", 1);
}

TEST(StringList, QuickSortOrdersByStrcmp)
{
    auto make = [](std::initializer_list<const char*> texts) {
        GrowArray<GrowString> list;
        for (const char* t : texts)
            list.append(GrowString(t));
        return list;
    };
    // A comma follows every element, so an empty string shows up as a comma with nothing before
    // it.
    auto texts = [](const GrowArray<GrowString>& list) {
        std::string out;
        for (const GrowString& s : list)
            out += std::string(s.cStr()) + ",";
        return out;
    };

    GrowArray<GrowString> list = make({"b", "a", "c", "a"});
    // Both bounds are inclusive, hence count - 1.
    quickSort(list, 0, list.count - 1);
    EXPECT_EQ(texts(list), "a,a,b,c,");

    // Only the given range is sorted.
    GrowArray<GrowString> part = make({"z", "d", "c", "b", "a"});
    quickSort(part, 1, 3);
    EXPECT_EQ(texts(part), "z,b,c,d,a,");

    // Upper case before lower case, shorter prefix first.
    GrowArray<GrowString> mixed = make({"beta", "Alpha", "alpha", "alp", "", "Beta"});
    quickSort(mixed, 0, mixed.count - 1);
    EXPECT_EQ(texts(mixed), ",Alpha,Beta,alp,alpha,beta,");

    // Many strings, many equal: sorted, and none lost.
    GrowArray<GrowString> many;
    // The remainder is taken before the +, so an int from 0 to 100 is appended as digits and 2000
    // strings share 101 texts. They sort as text, with "n10" before "n2".
    for (int i = 0; i < 2000; i++)
        many.append(GrowString("n") + (i * 7919) % 101);
    quickSort(many, 0, many.count - 1);
    for (int i = 1; i < many.count; i++)
        ASSERT_FALSE(many[i - 1] > many[i]) << i;
    EXPECT_EQ(many.count, 2000);

    GrowArray<GrowString> empty;
    // The range 0 to -1 is empty and must be accepted, since it is what count - 1 gives for an
    // empty list.
    quickSort(empty, 0, -1);
    quickSort(list, 3, 99); // indexes past the end are clamped
    EXPECT_EQ(texts(list), "a,a,b,c,");

    swap(list, 0, 3);
    EXPECT_EQ(texts(list), "c,a,b,a,");
    // The list has indexes 0 to 3, so this swap and the next are ignored.
    swap(list, 0, 4);
    swap(list, -1, 0);
    EXPECT_EQ(texts(list), "c,a,b,a,");
    // The last argument is the pivot's index and the result is where the pivot ends up: "c" moves
    // from 0 to 3. A range that leaves the list gives -1, where quickSort would clamp it.
    EXPECT_EQ(partition(list, 0, 3, 0), 3) << "c is the largest";
    EXPECT_EQ(partition(list, 0, 9, 0), -1);
}
