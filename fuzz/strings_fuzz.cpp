// Feeds arbitrary text to the string helpers the scene and settings readers take their
// input apart with: numbers, words, trailing numbers and paths. None may crash, hang or
// read past the text, and each must keep the promise its name makes, checked here.
#include "Base/GrowString.h"
#include "Base/PathHelpers.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void require(bool promise)
{
    if (!promise)
        std::abort();
}

// As the readers split words: a carriage return counts, so CRLF text splits as LF text does.
bool isWordSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether text ends with tail.
bool endsWith(const GrowString& text, const GrowString& tail)
{
    const int n = text.length(), m = tail.length();
    return m <= n && std::memcmp(text.cStr() + n - m, tail.cStr(), size_t(m)) == 0;
}

bool startsWithText(const GrowString& text, const GrowString& head)
{
    const int n = text.length(), m = head.length();
    return m <= n && std::memcmp(text.cStr(), head.cStr(), size_t(m)) == 0;
}

void checkNumbers(const GrowString& text)
{
    double value = 12345.0;
    const double loose = text.toDouble();
    require(std::isfinite(loose));
    if (text.parseDouble(&value)) {
        require(std::isfinite(value));
        require(value == loose); // the same reading, only stricter about what may follow
    } else {
        require(value == 12345.0); // refused text leaves the output alone
    }
    require(!text.parseDouble(nullptr));
}

void checkWords(const GrowString& text)
{
    GrowString rest(text);
    const GrowString word = rest.takeFirstWord();
    require(word == text.firstWord());
    if (word.isEmpty()) {
        // Nothing but white space: nothing is left either.
        for (int i = 0; i < text.length(); i++)
            require(isWordSpace(text.charAt(i)));
        require(rest.isEmpty());
        return;
    }
    // The text is white space, the word, and what was left, in that order.
    require(endsWith(text, word + rest));
    const int skipped = text.length() - word.length() - rest.length();
    for (int i = 0; i < skipped; i++)
        require(isWordSpace(text.charAt(i)));
    require(!isWordSpace(word.charAt(0)));
    require(rest.isEmpty() || isWordSpace(rest.charAt(0)));
}

void checkTrailingNumber(const GrowString& text)
{
    GrowString kept(text);
    const int value = kept.takeTrailingNumber();
    require(value >= 0);
    require(startsWithText(text, kept));
    if (kept.length() == text.length()) {
        require(value == 0);
        require(kept == text);
        return;
    }
    require(kept.isEmpty() || !isDigit(kept.charAt(kept.length() - 1)));
    for (int i = kept.length(); i < text.length(); i++)
        require(isDigit(text.charAt(i)));
}

void checkPaths(const GrowString& text)
{
    const GrowString slashed = text.replaceAll("\\", "/");
    require(slashed.indexOf('\\') < 0);
    require(slashed.length() == text.length());

    const GrowString directory = text.directoryPart();
    require(startsWithText(slashed, directory));
    const GrowString name = text.fileNamePart();
    require(name.indexOf('/') < 0);
    require(endsWith(slashed, name));
    require(endsWith(slashed, text.withoutFirstComponent()));

    const GrowString extension = text.extensionPart();
    require(extension.indexOf('.') < 0);
    if (text.indexOf('.') >= 0)
        require(text.withoutExtension() + "." + extension == text);
    else
        require(text.withoutExtension() == text && extension.isEmpty());

    // Relative to its own first half: the second half, without one leading "/".
    const int half = text.length() / 2;
    const GrowString folder(text.cStr(), half);
    GrowString expected(text.cStr() + half, text.length() - half);
    if (expected.charAt(0) == '/')
        expected.remove(0, 1);
    require(text.relativeTo(folder.cStr()) == expected);
    require(text.relativeToOrEmpty(folder.cStr()) == expected);

    for (int limit : {0, 5, 30, 1000}) {
        const GrowString elided = text.elidedPath(limit);
        require(elided == text || elided.length() <= text.length() + 5);
    }

    const GrowString found = findExistingFile(text, "/nonexistent-tarn-folder/");
    require(found.isEmpty() || fileExists(found));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    // The text stops at the first NUL, as every text the readers hand over does.
    const GrowString text(reinterpret_cast<const char*>(data), int(size));
    checkNumbers(text);
    checkWords(text);
    checkTrailingNumber(text);
    checkPaths(text);
    return 0;
}
