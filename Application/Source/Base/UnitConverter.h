#pragma once
// Shows internal lengths as text and reads them back: plain numbers (generic), metres
// (metric, the default) or feet and inches (English). The scale is the number of internal
// units per displayed unit (per metre, per generic unit); feet go through 0.3048 metres.
// The settings own one instance and the number fields share it.
//
// Text is written and read in the "C" locale, and parse refuses anything that is not
// wholly a finite length, so text from preference files or the user never turns into a
// garbage value.

#include "Base/GrowString.h"

class UnitConverter {
public:
    enum Mode { Generic = 0, Metric = 1, English = 2 };

    UnitConverter();
    ~UnitConverter();

    void setGeneric() { displayMode = Generic; }
    void setMetric() { displayMode = Metric; }
    void setEnglish() { displayMode = English; }
    bool isGeneric() const { return displayMode == Generic; }
    bool isMetric() const { return displayMode == Metric; }
    bool isEnglish() const { return displayMode == English; }
    int mode() const { return displayMode; }

    // Stored as given, 0 included (format then replaces 0 by 0.0001 for good).
    void setScale(double scale) { unitScale = scale; }
    double scale() const { return unitScale; }

    // Metric "%.4gm", generic "%g" of length / scale; English feet and inches such as
    // 1' or 1' 6.000"; any other mode "%.4g" of the length itself.
    GrowString format(double length);

    // True, with the internal length in *out, when text reads as a length of the current
    // mode; false with *out untouched otherwise.
    //   generic: one number;  metric: one number, optionally followed by "m" and anything;
    //   English: feet, an apostrophe, inches, an optional double quote (either part may be
    //   left out; a lone number is feet; a number before a double quote is inches).
    bool parse(const char* text, double* out) const;

private:
    int displayMode;
    double unitScale;
    char buffer[256]; // reused by every format call
};
