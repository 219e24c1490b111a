#pragma once
// The output file of an exchange writer: text and bytes gathered in a buffer and written
// in blocks through writeBytes, with every write and the close checked. Numbers are
// written in the "C" locale whatever the user's, and a non-finite value is written as 0
// (a "nan" in a file is unreadable elsewhere).
#include "Base/GrowString.h"

#include <charconv>
#include <cstdio>
#include <cstddef>
#include <string>

class ExchangeFileOut {
public:
    ExchangeFileOut() = default;
    ExchangeFileOut(const ExchangeFileOut&) = delete;
    ExchangeFileOut& operator=(const ExchangeFileOut&) = delete;
    // Closes a file left open; its content is then incomplete.
    ~ExchangeFileOut();

    // Creates or truncates path; false with a reason when it cannot be opened.
    bool open(const GrowString& path, GrowString* reason);
    void text(const char* text);
    void text(const char* text, std::size_t length);
    void text(const GrowString& text) { this->text(text.cStr(), std::size_t(text.length())); }
    void character(char c);
    void bytes(const void* data, std::size_t count);
    // "%i".
    void integer(long long value);
    // "%f": six decimals.
    void fixed6(double value);
    // "%g": six significant digits, shortest form.
    void general6(double value) { number(value, std::chars_format::general); }
    // Flushes and closes; false with a reason when any write or the close failed.
    bool close(GrowString* reason);
    bool failed() const { return broken; }

private:
    FILE* file = nullptr;
    std::string pending;
    GrowString path;
    bool broken = false;
    // The system's reason for the first failed write; 0 when none is known.
    int writeError = 0;

    void number(double value, std::chars_format format);
    void flushIfFull();
    void flush();
};

// A value as the writers store it: non-finite becomes 0.
inline double finiteOrZero(double v) { return v - v == 0.0 ? v : 0.0; }

// "%f" of value (six decimals, printf's rounding) into out, which holds at least 32
// characters: the length, or 0 when the value is too large or lies too close to a
// rounding tie for the quick way to be sure; the caller then takes the general one.
std::size_t fixed6Quick(double value, char* out);
