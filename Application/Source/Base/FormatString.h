#pragma once
// printf-style formatting into a GrowString or a QString, and the trace function.
// Numbers are written in the "C" locale (a "." for the decimal point), since the same
// texts go into files. Output of any length fits: the buffer grows to what is needed.

#include "Base/GrowString.h"

#include <QString>

GrowString formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The formatted bytes read as UTF-8.
QString formatQString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Trace texts handed to it are never shown; the format is still checked at compile time.
void debugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
