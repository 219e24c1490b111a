/*
 * Checks packing a folder into one archive and unpacking it again, by comparing real files on disk
 * and words in the error text. Most archives are built in memory by record, often with wrong
 * lengths or cut short, and reach extractArchiveFiles through a buffer or a stream; the others go
 * through packFolderArchive and unpackFolderArchive. Each test gets its own temporary directory
 * with an out folder in it, so a name that climbs out of the target shows up as a stray entry
 * beside out.
 */
#include "Base/FolderArchive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/ChildProcess.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Writes the low byte first, so 5 becomes 05 00 00 00. The unsigned cast keeps the shift well
// defined for negative lengths: -5 becomes fb ff ff ff.
void putInt(QByteArray& out, int32_t v)
{
    for (int i = 0; i < 4; i++)
        out.append(char((uint32_t(v) >> (8 * i)) & 0xff));
}

// One record as the packer writes it; lengths can be given wrong on purpose.
QByteArray record(const QByteArray& name, const QByteArray& content, int32_t nameLength = -1,
                  int32_t contentLength = INT32_MIN)
{
    // The layout is tag, name length, name, content length, content, with nothing between them. An
    // empty name and content thus still give 12 bytes.
    QByteArray out("FILE");
    // -1 stands for the real size here, so a test that wants a negative name length has to pass
    // another value, such as -5.
    putInt(out, nameLength == -1 ? name.size() : nameLength);
    out.append(name);
    // The default is INT32_MIN and not -1, because -1 is itself one of the wrong lengths a test
    // writes.
    putInt(out, contentLength == INT32_MIN ? content.size() : contentLength);
    out.append(content);
    return out;
}

class FolderArchiveTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString out;      // where archives are extracted: tmp/out/
    GrowString outPath;

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // directory that was not made.
        ASSERT_TRUE(tmp.isValid());
        // The slash at the end matters: the tests append bare file names to out and outPath.
        out = tmp.path() + "/out/";
        ASSERT_TRUE(QDir().mkpath(out));
        outPath = GrowString::fromQString(out);
    }
    bool extract(const QByteArray& archive, GrowString* error)
    {
        // QBuffer works on the array it is pointed at and takes no const one, so this local copy
        // has to live until the extraction returns.
        QByteArray bytes = archive;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return extractArchiveFiles(&buffer, outPath, error);
    }
    QByteArray read(const QString& path)
    {
        QFile f(path);
        // The marker text keeps a file that is missing apart from one that exists and is empty,
        // for which readAll gives an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Replaces what the file held. Leaving the function closes it, so the bytes are on disk for
    // the next step. The assertion leaves only this helper, not the calling test.
    void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Everything in tmp but the out folder: what an escaping name would have made.
    QStringList strays() const
    {
        // Hidden and System widen the list to dot files, broken links and special files, which an
        // escaping record could also leave behind.
        QStringList names = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::NoDotAndDotDot | QDir::System);
        names.removeAll("out");
        return names;
    }
};

} // namespace

TEST_F(FolderArchiveTest, ExtractsRecordsAndStepsOverUnknownTags)
{
    // JUNK is four bytes, as wide as a tag, so the next record still starts where a tag is
    // expected. The content of b.bin needs its explicit size 3 because it begins with a NUL.
    QByteArray archive = record("a.txt", "alpha") + QByteArray("JUNK") +
                         record("b.bin", QByteArray("\0\1\2", 3)) + record("empty", "");
    GrowString error;
    ASSERT_TRUE(extract(archive, &error)) << error.cStr();
    EXPECT_EQ(read(out + "a.txt"), QByteArray("alpha"));
    EXPECT_EQ(read(out + "b.bin"), QByteArray("\0\1\2", 3));
    EXPECT_EQ(read(out + "empty"), QByteArray());
    EXPECT_TRUE(extract(QByteArray(), &error)) << "an empty archive holds no files";
}

TEST_F(FolderArchiveTest, RefusesHostileRecords)
{
    // The cuts follow from the layout. The record of "cut" has 4 + 4 + 3 + 4 = 15 bytes before its
    // content, so left(20) keeps five of six content bytes. For "longname", left(10) keeps two of
    // eight name bytes; for "a", it keeps one byte of the content length.
    struct Case {
        const char* what;
        QByteArray archive;
        const char* message; // a word the message must hold
    } cases[] = {
        {"parent folder", record("../x", "escape"), "outside"},
        {"parent folder with backslash", record("..\\x", "escape"), "outside"},
        {"absolute name", record(QFile::encodeName(tmp.path() + "/abs"), "escape"), "outside"},
        {"dots alone", record("..", "escape"), "outside"},
        {"empty name", record("", "x"), "name length"},
        {"negative name length", record("a", "x", -5), "name length"},
        {"name longer than the file", record("a", "x", 100000), "name length"},
        {"negative content length", record("neg", "x", -1, -1), "negative"},
        {"content past the end", record("big", "x", -1, 1000), "truncated"},
        {"cut inside the content", record("cut", "abcdef").left(20), "truncated"},
        {"cut inside the name", record("longname", "x").left(10), "name length"},
        {"cut before the content length", record("a", "x").left(10), "truncated"},
        {"cut inside a tag", record("a", "x") + "FI", "truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrowString error;
        EXPECT_FALSE(extract(c.archive, &error));
        // The reason is checked as well as the refusal, so a record turned down for some other
        // fault does not pass.
        EXPECT_NE(std::string(error.cStr()).find(c.message), std::string::npos) << error.cStr();
        EXPECT_TRUE(strays().isEmpty()) << strays().join(",").toStdString();
    }
    // Nothing half-written remains from the truncated records.
    EXPECT_FALSE(QFile::exists(out + "cut"));
    EXPECT_FALSE(QFile::exists(out + "big"));
}

TEST_F(FolderArchiveTest, RecordsBeforeAFaultStayAndAreReported)
{
    // Extraction does not roll back: good.txt is complete before the second record is refused, and
    // it stays.
    QByteArray archive = record("good.txt", "fine") + record("../x", "escape");
    GrowString error;
    EXPECT_FALSE(extract(archive, &error));
    EXPECT_EQ(read(out + "good.txt"), QByteArray("fine"));
    EXPECT_TRUE(strays().isEmpty());
}

TEST_F(FolderArchiveTest, ExistingFilesAndLinksAreNeverOverwritten)
{
    write(out + "keep.txt", "original");
    // The link's target does not exist, so QFile::exists says false for the link itself. Code that
    // relied on that would write through the link and create the target outside the folder.
    ASSERT_TRUE(QFile::link(tmp.path() + "/target-outside", out + "dangling"));
    // new.txt comes twice to show that the first copy wins even when both are in the same archive.
    QByteArray archive = record("keep.txt", "replaced") + record("dangling", "escape") +
                         record("new.txt", "new") + record("new.txt", "second copy");
    GrowString error;
    // Skipping a name that is already taken counts as success, not as an error.
    ASSERT_TRUE(extract(archive, &error)) << error.cStr();
    EXPECT_EQ(read(out + "keep.txt"), QByteArray("original"));
    EXPECT_EQ(read(out + "new.txt"), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(tmp.path() + "/target-outside"));
}

TEST_F(FolderArchiveTest, PackThenUnpackGivesTheSameFiles)
{
    QString source = tmp.path() + "/source/";
    ASSERT_TRUE(QDir().mkpath(source + "sub"));
    write(source + "scene.tna", "scene bytes");
    write(source + ".hidden", "hidden");
    write(source + "empty.txt", "");
    // As 31 is odd, the low byte runs through all 256 values before it repeats (0, 31, 62 and so
    // on), so NULs and high bytes are covered too.
    QByteArray large;
    for (int i = 0; i < 200000; i++)
        large.append(char(i * 31));
    write(source + "large.bin", large);
    write(source + "sub/inner.txt", "not packed: only the folder's own files");

    GrowString archive = GrowString::fromQString(tmp.path() + "/pack.arc");
    GrowString error;
    // A file inside the folder names the folder.
    ASSERT_TRUE(packFolderArchive(GrowString::fromQString(source + "scene.tna"), archive, &error))
        << error.cStr();

    // Neither restored nor deeper exists yet, so unpacking has to create both levels.
    GrowString target = GrowString::fromQString(tmp.path() + "/restored/deeper/");
    // Starts as true so that the false expected below can only come from the call.
    bool existed = true;
    ASSERT_TRUE(unpackFolderArchive(target, archive, false, &error, &existed)) << error.cStr();
    EXPECT_FALSE(existed);
    QString restored = tmp.path() + "/restored/deeper/";
    EXPECT_EQ(read(restored + "scene.tna"), QByteArray("scene bytes"));
    EXPECT_EQ(read(restored + ".hidden"), QByteArray("hidden"));
    EXPECT_EQ(read(restored + "large.bin"), large);
    EXPECT_FALSE(QFile::exists(restored + "empty.txt")) << "empty files are not packed";
    EXPECT_FALSE(QFile::exists(restored + "sub"));

    // An existing folder is left alone unless forced; forcing keeps existing files.
    write(restored + "scene.tna", "edited");
    // The deleted file tells whether extraction ran at all, while the edited scene.tna tells
    // whether it overwrote anything.
    QFile::remove(restored + ".hidden");
    // Leaving an existing folder alone still returns true; only existed tells the caller that
    // nothing was unpacked.
    ASSERT_TRUE(unpackFolderArchive(target, archive, false, &error, &existed));
    EXPECT_TRUE(existed);
    EXPECT_FALSE(QFile::exists(restored + ".hidden"));
    ASSERT_TRUE(unpackFolderArchive(target, archive, true, &error, &existed)) << error.cStr();
    EXPECT_EQ(read(restored + ".hidden"), QByteArray("hidden"));
    EXPECT_EQ(read(restored + "scene.tna"), QByteArray("edited"));
}

TEST_F(FolderArchiveTest, PackingIntoTheFolderItselfLeavesTheOldArchiveOut)
{
    QString source = tmp.path() + "/self/";
    ASSERT_TRUE(QDir().mkpath(source));
    write(source + "a.txt", "a");
    GrowString folder = GrowString::fromQString(source);
    GrowString archive = folder + "folder.arc";
    GrowString error;
    ASSERT_TRUE(packFolderArchive(folder, archive, &error)) << error.cStr();
    QByteArray first = read(source + "folder.arc");
    // By now folder.arc is one of the folder's own files. If it were packed, the second archive
    // would hold the first and differ from it.
    ASSERT_TRUE(packFolderArchive(folder, archive, &error)) << error.cStr();
    EXPECT_EQ(read(source + "folder.arc"), first);
    // Comparing the whole file with a single record also shows that an archive has no header or
    // trailer.
    EXPECT_EQ(first, record("a.txt", "a"));
}

TEST_F(FolderArchiveTest, FailuresAreReported)
{
    GrowString error;
    EXPECT_FALSE(packFolderArchive(outPath + "missing/", outPath + "x.arc", &error));
    EXPECT_FALSE(error.isEmpty());
    // Here the source folder exists and the directory meant for the archive does not.
    EXPECT_FALSE(packFolderArchive(outPath, GrowString::fromQString(tmp.path() + "/no/such/dir/x.arc"),
                                   &error));
    EXPECT_FALSE(error.isEmpty());

    // Cleared so that the check below sees this call's message and not one left from the packing
    // calls.
    error = "";
    EXPECT_FALSE(unpackFolderArchive(outPath + "fresh/", outPath + "missing.arc", false, &error));
    EXPECT_FALSE(error.isEmpty());

    // A truncated archive file fails the unpacking too.
    QByteArray cut = record("a.txt", "abcdef").left(18);
    write(out + "cut.arc", cut);
    error = "";
    EXPECT_FALSE(unpackFolderArchive(outPath + "fromcut/", outPath + "cut.arc", true, &error));
    EXPECT_NE(std::string(error.cStr()).find("truncated"), std::string::npos) << error.cStr();

    // This buffer is never opened; it and the null device must both give false instead of being
    // read.
    QBuffer closed;
    EXPECT_FALSE(extractArchiveFiles(&closed, outPath, &error));
    EXPECT_FALSE(extractArchiveFiles(nullptr, outPath, &error));
}

namespace {

// A device without a size that signals its end with a read of -1, as a process or a socket
// does once the other side has closed.
class ClosingStream : public QIODevice {
public:
    explicit ClosingStream(const QByteArray& bytes) : data(bytes) { open(QIODevice::ReadOnly); }
    // A sequential device has no size to ask for, so the reader cannot check a length against the
    // bytes that remain.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        // The end is reported only once all bytes are handed out; before that a read may return
        // fewer than max.
        if (at >= data.size())
            return -1;
        const qint64 n = std::min<qint64>(max, data.size() - at);
        std::memcpy(out, data.constData() + at, size_t(n));
        at += n;
        return n;
    }
    // QIODevice requires this override; -1 makes any write fail.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data;
    qint64 at = 0;
};

} // namespace

TEST_F(FolderArchiveTest, AReadOfMinusOneAtTheEndIsACleanEnd)
{
    ClosingStream stream(record("a.txt", "alpha") + record("b.txt", "beta"));
    GrowString error;
    EXPECT_TRUE(extractArchiveFiles(&stream, outPath, &error)) << error.cStr();
    EXPECT_EQ(read(out + "a.txt"), QByteArray("alpha"));
    EXPECT_EQ(read(out + "b.txt"), QByteArray("beta"));

    // Cut short, the same device still reports the truncation.
    ClosingStream cut(record("c.txt", "gamma") + "FI");
    // The end now falls two bytes into a tag, so -1 counts as a clean end only between records.
    EXPECT_FALSE(extractArchiveFiles(&cut, outPath, &error));
    EXPECT_NE(std::string(error.cStr()).find("truncated"), std::string::npos) << error.cStr();
}

TEST_F(FolderArchiveTest, NamesThatAreNotTextAreRefused)
{
    // A lax decoder would read c0 af as a slash and so turn one name into a path. The bytes e2 82
    // lack the third byte of their sequence. The NUL case gives its size because a plain literal
    // would end at the NUL.
    struct Case {
        const char* what;
        QByteArray archive;
        const char* message;
    } cases[] = {
        // Both would turn into "a\uFFFD.txt": the second would be skipped as existing.
        {"two names that differ only in bytes that are not UTF-8",
         record("a\xff.txt", "one") + record("a\xfe.txt", "two"), "not valid UTF-8"},
        {"an overlong encoding of a slash", record("a\xc0\xaf" "b", "x"), "not valid UTF-8"},
        {"a sequence cut short at the end", record("a\xe2\x82", "x"), "not valid UTF-8"},
        {"a NUL inside the name", record(QByteArray("a\0b", 3), "x"), "NUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrowString error;
        EXPECT_FALSE(extract(c.archive, &error));
        EXPECT_NE(std::string(error.cStr()).find(c.message), std::string::npos) << error.cStr();
        // The folder must stay empty, so of the two similar names not even the first may be
        // written.
        EXPECT_TRUE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_TRUE(strays().isEmpty());
    }

    // Names in UTF-8 beyond ASCII are fine.
    GrowString error;
    // The literal is split before the e because e is a hex digit and would be read as part of the
    // \x9f escape.
    EXPECT_TRUE(extract(record("gr\xc3\xbc\xc3\x9f" "e.txt", "hello"), &error)) << error.cStr();
    EXPECT_EQ(read(out + QString::fromUtf8("gr\xc3\xbc\xc3\x9f" "e.txt")), QByteArray("hello"));
}

// A folder named in bytes that are no valid text is refused with a message (Qt would reach
// a sibling named by the decoded text), and a FIFO named as the archive answers at once.
TEST_F(FolderArchiveTest, OddNamesAndSpecialFilesAreRefusedAtOnce)
{
    const QByteArray base = QFile::encodeName(tmp.path());
    // ff and fe never occur in UTF-8, so the name is built from raw bytes and does not pass
    // through QString.
    const GrowString odd((base + "/\xff\xfe/").constData());
    write(out + "a.txt", "alpha");
    GrowString error;
    EXPECT_FALSE(unpackFolderArchive(odd, GrowString(""), false, &error));
    EXPECT_NE(std::string(error.cStr()).find("not valid text"), std::string::npos) << error.cStr();
    error = "";
    EXPECT_FALSE(packFolderArchive(odd, outPath + "x.arc", &error));
    EXPECT_NE(std::string(error.cStr()).find("not valid text"), std::string::npos) << error.cStr();
    error = "";
    // The folder is fine this time and the archive's own name is the odd one.
    EXPECT_FALSE(packFolderArchive(outPath, GrowString((base + "/x\xff.arc").constData()), &error));
    EXPECT_NE(std::string(error.cStr()).find("not valid text"), std::string::npos) << error.cStr();
    // Nothing was made under either name.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"out"});

    const QByteArray fifo = base + "/pipe.arc";
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    // Opening a FIFO to read waits for a writer, and none ever comes here, so the file type has to
    // be checked before the open. The result is 0 only if unpacking failed with the expected
    // message.
    const int result = runInChild([&] {
        GrowString why;
        const bool unpacked = unpackFolderArchive(outPath + "fresh/", GrowString(fifo.constData()), true, &why);
        return !unpacked && std::string(why.cStr()).find("is not a regular file") != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}
