// The render program runs without a shell: its arguments are the saved path and the option
// text split like a command line, and whatever a shell would act on arrives as it stands.
// A stand-in program (a small script in a temporary folder) writes the arguments it got,
// NUL-separated, next to itself.
#include "Managers/ExternalRenderRunner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Checks runRenderProgram by really starting programs. SetUp writes two shell scripts into a
// temporary folder: one records the arguments it receives in a file named argv, the other exits
// with status 3. A test calls the runner, looks at the returned RenderRunResult, and where
// arguments matter reads them back through receivedArguments. The run must have ended before that
// read, so these tests also rely on runRenderProgram waiting for the program.
class RenderRunner : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::string program;
    std::string failing;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The blank in the script's name is deliberate: a runner that split the program path like
        // the options would try to start "render" and fail.
        program = writeScript("render argv.sh",
                              "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$(dirname \"$0\")/argv\"\n"
                              "exit 0\n");
        failing = writeScript("failing.sh", "exit 3\n");
    }

    std::string writeScript(const char* name, const char* body)
    {
        const QString path = folder.filePath(QString::fromUtf8(name));
        QFile file(path);
        // EXPECT and not ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns a string.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.write(body);
        // Closing flushes the buffered text and gives up the write handle; a script still open for
        // writing may be refused when it is started.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path.toStdString();
    }

    std::vector<std::string> receivedArguments() const
    {
        QFile file(folder.filePath("argv"));
        // A visible placeholder, since an empty list would read as a program that ran and got no
        // arguments.
        if (!file.open(QIODevice::ReadOnly))
            return {"(no argv written)"};
        const QByteArray bytes = file.readAll();
        std::vector<std::string> out;
        std::string current;
        for (char c : bytes) {
            // The NUL ends an argument and does not merely separate two, so "-a\0b c\0" yields
            // "-a" and "b c", and an empty argument would come back as an empty string.
            if (c == '\0') {
                out.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        return out;
    }
};

} // namespace

TEST_F(RenderRunner, ThePathComesFirstThenTheOptionsSplitLikeACommandLineWithNothingInterpreted)
{
    const std::string saved = folder.filePath("Render Scene.obj").toStdString();
    // This file appears only if something carries out the touch commands in the options, which is
    // how a shell would give itself away.
    const std::string marker = folder.filePath("pwned").toStdString();
    struct Case {
        const char* name;
        std::string options;
        std::vector<std::string> expected;
    };
    // Double quotes group and vanish, while single quotes are ordinary characters: 'a b' arrives
    // as the two arguments 'a and b'.
    const Case cases[] = {
        {"quoted group", "-a \"b c\"", {saved, "-a", "b c"}},
        {"no options", "", {saved}},
        {"blanks only", "   ", {saved}},
        {"shell separators and substitutions",
         "; touch " + marker + " $(touch " + marker + ") `touch " + marker + "` | x && y",
         {saved, ";", "touch", marker, "$(touch", marker + ")", "`touch", marker + "`", "|", "x", "&&", "y"}},
        {"single quotes and dollars stay", "'a b' $HOME \\n", {saved, "'a", "b'", "$HOME", "\\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a run that never started would be judged by the arguments the previous
        // case left behind.
        QFile::remove(folder.filePath("argv"));
        const RenderRunResult result =
            runRenderProgram(GrowString(program.c_str()), GrowString(saved.c_str()), GrowString(c.options.c_str()));
        EXPECT_TRUE(result.succeeded) << result.message.cStr();
        EXPECT_EQ(receivedArguments(), c.expected);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(marker))) << "no shell ran the options";
    }
}

TEST_F(RenderRunner, AProgramNameWithBlanksAroundItIsThatProgram)
{
    // Only the outer blanks may go; the one inside "render argv.sh" belongs to the path.
    const std::string padded = "  " + program + "  ";
    const RenderRunResult result = runRenderProgram(GrowString(padded.c_str()), GrowString("a.tnb"), GrowString("x"));
    EXPECT_TRUE(result.succeeded) << result.message.cStr();
    EXPECT_EQ(receivedArguments(), std::vector<std::string>({"a.tnb", "x"}));
}

TEST_F(RenderRunner, AnEmptyCommandAMissingProgramAndAFailingExitAreReported)
{
    struct Case {
        const char* name;
        std::string program;
        const char* expectedText;
    };
    const Case cases[] = {
        {"empty command", "", "no Render Command"},
        {"blank command", "  \t", "no Render Command"},
        {"missing program", folder.filePath("no-such-renderer").toStdString(), "Could not start"},
        {"exit status 3", failing, "exit status 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderRunResult result =
            runRenderProgram(GrowString(c.program.c_str()), GrowString("RenderScene.tnb"), GrowString("-q"));
        EXPECT_FALSE(result.succeeded);
        // Building a std::string from a null pointer is undefined, so a null message becomes an
        // empty one and fails the search below.
        const std::string message = result.message.cStr() ? result.message.cStr() : "";
        EXPECT_NE(message.find(c.expectedText), std::string::npos) << message;
    }
}

TEST_F(RenderRunner, SuccessSaysSo)
{
    const RenderRunResult result = runRenderProgram(GrowString(program.c_str()), GrowString("s.tnb"), GrowString(""));
    EXPECT_TRUE(result.succeeded);
    EXPECT_NE(std::string(result.message.cStr()).find("finished"), std::string::npos);
}
