#pragma once
// The text output of the renderer exports: pieces collected in a buffer and handed in large
// blocks to the exchange writers' checked file (every write and the close checked); numbers without the
// locale, floating-point ones in the shortest general form with six significant digits
// (as printf's %g writes them).
#include "Base/GrowArray.h"
#include "Base/GrowString.h"
#include "Files/ExchangeFileOut.h"

#include <cstdio>
#include <string>

class ExportText {
public:
    ExportText() = default;
    ExportText(const ExportText&) = delete;
    ExportText& operator=(const ExportText&) = delete;

    // Truncates or creates the file; false with a reason when it cannot be opened.
    bool open(const GrowString& path, GrowString* reason);
    // Writes what is buffered and closes; false with a reason when a write or the close failed.
    bool finish(const GrowString& path, GrowString* reason);

    ExportText& operator<<(const char* text);
    ExportText& operator<<(const GrowString& text);
    ExportText& operator<<(char c);
    ExportText& operator<<(int value);
    ExportText& operator<<(double value);
    ExportText& operator<<(float value) { return *this << double(value); }

    // The characters of a text file (a header or footer), when it opens as a plain file;
    // nothing otherwise.
    void copyFile(const GrowString& path);

    // The text written so far that is still in the buffer (for tests on a small output).
    const std::string& pending() const { return text; }

private:
    ExchangeFileOut out;
    std::string text;
    void flush();
};

// A name as an identifier of the output's syntax: every character but [A-Za-z0-9_] and
// those of alsoAllowed becomes "_", a name not starting with a letter or "_" gets prefix
// before it, and a name already in used gets "_2", "_3" ... appended. The result is added
// to used.
GrowString exportIdentifier(const GrowString& name, const char* prefix, GrowArray<GrowString>& used,
                            const char* alsoAllowed = "");
// The text with every double quote and backslash escaped by a backslash.
GrowString escapeQuotes(const GrowString& text);
