/*
 * Builds text exports from streamed pieces and offers helpers for names and quoted strings. Pieces
 * gather in text, go to the ExchangeFileOut in blocks, and are buffered there once more before
 * reaching the disk. Call open first, then stream, then finish; text still buffered when finish is
 * not called is lost.
 */
#include "Files/ExportText.h"

#include "Base/FormatString.h"
#include "Files/SceneFileInput.h"

#include <cmath>
#include <cstring>

bool ExportText::open(const GrowString& path, GrowString* reason)
{
    // Twice the size at which operator<< flushes, so the buffer rarely has to grow.
    text.reserve(1 << 17);
    return out.open(path, reason);
}

void ExportText::flush()
{
    if (!text.empty())
        out.text(text.data(), text.size());
    text.clear();
}

bool ExportText::finish(const GrowString&, GrowString* reason)
{
    flush();
    return out.close(reason);
}

ExportText& ExportText::operator<<(const char* piece)
{
    text += piece;
    if (text.size() >= (1u << 16))
        flush();
    return *this;
}

ExportText& ExportText::operator<<(const GrowString& piece) { return *this << piece.cStr(); }

ExportText& ExportText::operator<<(char c)
{
    // No size check here; the next string or number piece makes it.
    text += c;
    return *this;
}

ExportText& ExportText::operator<<(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return *this << buffer;
}

ExportText& ExportText::operator<<(double value)
{
    // The "C" locale's %g: a comma locale must not change the file.
    char buffer[40];
    if (std::isnan(value))
        value = 0.0;
    // %g writes no digit grouping, so a comma can only be the decimal point: "1,5" becomes "1.5".
    const int n = std::snprintf(buffer, sizeof buffer, "%g", value);
    for (int i = 0; i < n; i++)
        if (buffer[i] == ',')
            buffer[i] = '.';
    return *this << buffer;
}

void ExportText::copyFile(const GrowString& path)
{
    // Only a plain file is read: a FIFO named here must not block the save.
    SceneInputFile input;
    if (path.isEmpty() || !openSceneFileForReading(path, qint64(1) << 30, input, nullptr))
        return;
    char buffer[1 << 14];
    // The last, short read fails but still delivers bytes, hence the gcount test. A file of 20000
    // bytes gives 16384, then 3616, then ends.
    while (input.stream().read(buffer, sizeof buffer) || input.stream().gcount() > 0) {
        // assign replaces the buffer, so earlier text must go out first; this also keeps the
        // order.
        flush();
        text.assign(buffer, std::size_t(input.stream().gcount()));
        flush();
    }
}

GrowString exportIdentifier(const GrowString& name, const char* prefix, GrowArray<GrowString>& used,
                            const char* alsoAllowed)
{
    GrowString base;
    const char* c = name.cStr();
    // An empty name stops at its terminator, which is no letter, and so becomes the prefix alone.
    if (!(*c >= 'A' && *c <= 'Z') && !(*c >= 'a' && *c <= 'z') && *c != '_')
        base += prefix;
    for (; *c; c++) {
        const bool plain = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') ||
                           *c == '_' || std::strchr(alsoAllowed, *c);
        base += plain ? *c : '_';
    }
    GrowString candidate = base;
    // With prefix "m", the name "2 legs" gives "m2_legs"; a second one gives "m2_legs_2", a third
    // "m2_legs_3".
    for (int n = 2; used.contains(candidate); n++)
        candidate = base + "_" + n;
    used.append(candidate);
    return candidate;
}

GrowString escapeQuotes(const GrowString& text)
{
    GrowString escaped;
    for (const char* c = text.cStr(); *c; c++) {
        // Backslashes are escaped too, or one already in the text would join with the character
        // after it.
        if (*c == '"' || *c == '\\')
            escaped += '\\';
        escaped += *c;
    }
    return escaped;
}
