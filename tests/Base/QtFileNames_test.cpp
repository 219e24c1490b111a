// A file dialog's answer back to the bytes of the file it names: names that are not valid
// text lose their bytes in the dialog's decoded listing, and are found again by matching.
#include "Base/QtFileNames.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

void makeFile(const QByteArray& path)
{
    FILE* f = std::fopen(path.constData(), "w");
    ASSERT_NE(f, nullptr) << path.constData();
    std::fclose(f);
}

TEST(PathFromChosenName, AnswersNameTheFilesOwnBytes)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray base = QFile::encodeName(tmp.path());
    // A folder ff fe holding a Latin-1 name, a UTF-8 name and two names that decode alike.
    const QByteArray odd = base + "/\xff\xfe";
    ASSERT_EQ(::mkdir(odd.constData(), 0755), 0);
    for (const char* name : {"/caf\xe9.png", "/caf\xc3\xa9.png", "/a\xf0.png", "/a\xf1.png"})
        makeFile(odd + name);
    struct Case {
        const char* name;
        QByteArray real;   // the file the user picked or named
        QByteArray answer; // what the answer encodes to when nothing matches
    } cases[] = {
        {"odd folder, Latin-1 file", odd + "/caf\xe9.png", QByteArray()},
        {"odd folder, UTF-8 file", odd + "/caf\xc3\xa9.png", QByteArray()},
        // A new name typed in a save dialog: the folder keeps its bytes, the name is encoded.
        {"odd folder, new name", odd + "/new.tnb", QByteArray()},
        // Two entries decode to the same text: nothing tells which, so the text is encoded.
        {"ambiguous", odd + "/a\xf0.png", odd + "/a\xef\xbf\xbd.png"},
        {"plain", base + "/plain.png", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = QFile::decodeName(c.real);
        const GrowString got = pathFromChosenName(shown);
        const QByteArray expected = c.answer.isEmpty() ? c.real : c.answer;
        EXPECT_EQ(QByteArray(got.cStr(), got.length()).toHex().toStdString(), expected.toHex().toStdString());
    }
    EXPECT_EQ(pathFromChosenName(QString()).length(), 0);
    nftw(odd.constData(), [](const char* path, const struct stat*, int type, struct FTW*) {
        return type == FTW_DP ? ::rmdir(path) : ::unlink(path);
    }, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace
