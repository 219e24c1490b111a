#pragma once
// One typed preference value: a tunable setting, a tool or file-format option, or a line
// of the saved keyboard, window and button settings. An even type tag holds the value in
// the value itself; the odd tag above it binds the value to an outside variable of the
// same kind, so reading and writing the value reads and writes that variable in place.
// Strings and file names always point to a GrowString, points to a Point3D.
//
// The getters and setters do not check the tag: switch on valueType() and use the
// operations of that kind. An address operation never hands out a pointer of the wrong
// kind, though: asking a bound value for another kind answers the value's own cell.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"

#include <cstdint>

class Point3D;

class OptionsValue {
public:
    enum Type : uint8_t {
        TypeInt = 0,
        TypeIntBound = 1,
        TypeBool = 2,
        TypeBoolBound = 3,
        TypeFloat = 4,
        TypeFloatBound = 5,
        TypeChoice = 6,        // chosen index into choiceNames
        TypeChoiceBound = 7,
        TypeString = 8,        // always a pointer to a GrowString
        TypeColor = 10,        // three floats r, g, b
        TypeColorBound = 11,
        TypeFileName = 12,     // always a pointer to a GrowString
        TypeCommand = 14,      // a command button: command id, caption in label
        TypeCommandBound = 15,
        TypePoint = 16,        // a Point3D from the point pool
        TypePointBound = 17,   // an outside Point3D
        TypeCommandChoice = 18 // chosen index into commandIds
    };

    enum Flag : uint8_t {
        FlagMinimum = 1 << 0,
        FlagMaximum = 1 << 1,
        FlagStep = 1 << 2,
        FlagRelativeStep = 1 << 3,
        FlagSmallestMagnitude = 1 << 4,
        FlagUsesUnits = 1 << 5, // the number is a length, shown through the UnitConverter
        FlagVisible = 1 << 6,   // gets a field in options windows
        FlagLabelIsImage = 1 << 7
    };

    // A held int 0 with an empty name, answered for a value asked of a group that does
    // not exist, so callers always get something to read.
    static OptionsValue staticValue;

    OptionsValue(int value, const GrowString& name);
    OptionsValue(int* target, const GrowString& name);
    OptionsValue(bool value, const GrowString& name);
    OptionsValue(bool* target, const GrowString& name);
    OptionsValue(float value, const GrowString& name);
    // A held float from a double (so that a literal such as 0.5 picks the float kind).
    OptionsValue(double value, const GrowString& name);
    OptionsValue(float* target, const GrowString& name);
    // A choice by names: the chosen index and the names offered.
    OptionsValue(int index, const GrowArray<GrowString>& names, const GrowString& name);
    OptionsValue(int* targetIndex, const GrowArray<GrowString>& names, const GrowString& name);
    // A string (kind 12: a file name; any other kind: a plain string) holding a copy of text.
    OptionsValue(const GrowString& text, const GrowString& name, int kind);
    // A string or file name kept in an outside GrowString.
    OptionsValue(GrowString* target, const GrowString& name, int kind);
    // A colour: bound keeps the pointer to the three floats, otherwise they are copied.
    OptionsValue(float* rgb, const GrowString& name, bool bound);
    // A command button: command id, caption (or image file name when labelIsImage).
    OptionsValue(int commandId, const GrowString& label, const GrowString& name, bool labelIsImage);
    OptionsValue(int* targetCommandId, const GrowString& label, const GrowString& name, bool labelIsImage);
    // A point: a Point3D is taken from the point pool and given the coordinates.
    OptionsValue(const Point3D& point, const GrowString& name);
    OptionsValue(Point3D* target, const GrowString& name);
    // A choice of commands: the chosen index and the command ids offered.
    OptionsValue(int index, const GrowArray<int>& commandIds, const GrowString& name);

    // Leaves every outside variable alone; a string or point the value made itself goes
    // with it.
    ~OptionsValue();

    OptionsValue(const OptionsValue&) = delete;
    OptionsValue& operator=(const OptionsValue&) = delete;

    int type() const { return tag; }
    // The tag without the bound/held difference: 1 gives 0, 3 gives 2, ... 17 gives 16.
    int valueType() const;

    GrowString& name() { return valueName; }
    const GrowString& name() const { return valueName; }
    GrowString& label() { return valueLabel; }
    const GrowString& label() const { return valueLabel; }
    GrowArray<GrowString>& choiceNames() { return names; }
    const GrowArray<GrowString>& choiceNames() const { return names; }
    GrowArray<int>& commandIds() { return ids; }
    const GrowArray<int>& commandIds() const { return ids; }

    // --- Value access: the outside variable for the bound tag, the value's own cell otherwise.
    int* intPtr();
    int intValue() { return *intPtr(); }
    void setInt(int value) { *intPtr() = value; }

    bool* boolPtr();
    bool boolValue() { return *boolPtr(); }
    void setBool(bool value) { *boolPtr() = value; }

    float* floatPtr();
    float floatValue() { return *floatPtr(); }
    void setFloat(float value) { *floatPtr() = value; }

    // Tags 6, 7 and 18.
    int* choiceIndexPtr();
    int choiceIndex() { return *choiceIndexPtr(); }
    void setChoiceIndex(int index) { *choiceIndexPtr() = index; }

    // Tags 14 and 15.
    int* commandIdPtr();
    int commandId() { return *commandIdPtr(); }

    // Three floats r, g, b.
    float* colorPtr();
    void setColor(float r, float g, float b);
    void setColorFrom(const float rgb[3]);

    // Tags 16 and 17; null for any other kind.
    Point3D* pointPtr();
    // A copy of the point; the origin when the value holds none.
    Point3D pointValue();
    void setPoint(const Point3D& point);

    // Tags 8 and 12; null for any other kind.
    GrowString* stringPtr();
    // A copy of the text; empty when the value holds none.
    GrowString stringValue();
    void setString(const GrowString& text);

    // A copy of the name at the chosen index; empty when the index is out of range.
    GrowString choiceName();
    // The command id at the chosen index; 0 when the index is out of range.
    int chosenCommandId();

    // --- Limits: a limit, once set, stays set.
    void setMinimum(float value);
    void setMaximum(float value);
    void setStep(float value);
    void setRelativeStep(float value);
    void setSmallestMagnitude(float value);
    // Each writes the stored limit to *out, set or not, and answers whether it is set.
    bool getMinimum(float* out) const;
    bool getMaximum(float* out) const;
    bool getStep(float* out) const;
    bool getRelativeStep(float* out) const;
    bool getSmallestMagnitude(float* out) const;

    void setUsesUnits(bool on) { setFlag(FlagUsesUnits, on); }
    bool usesUnits() const { return flags & FlagUsesUnits; }
    void setVisible(bool on) { setFlag(FlagVisible, on); }
    bool isVisible() const { return flags & FlagVisible; }
    bool labelIsImage() const { return flags & FlagLabelIsImage; }
    uint8_t flagBits() const { return flags; }

    // Visible only, the five limits 0.
    void resetLimits();

private:
    enum Limit { LimitMinimum, LimitMaximum, LimitStep, LimitRelativeStep, LimitSmallestMagnitude, LimitCount };

    struct TagInit {
        uint8_t tag;
    };
    OptionsValue(TagInit init, const GrowString& name);
    void setFlag(uint8_t bit, bool on) { flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit); }
    void setLimit(Limit which, float value);
    bool getLimit(Limit which, float* out) const;
    void makeOwnString(const GrowString& text);
    void makeOwnPoint(float x, float y, float z);

    uint8_t tag;
    uint8_t flags;
    // Whether the string or point that target points to was made by this value.
    bool ownsTarget = false;
    // The held value. (Separate fields rather than a union: a getter of the wrong kind
    // then reads a harmless 0 instead of reinterpreting another kind's bytes.)
    struct Cell {
        int i = 0; // int, chosen index, command id
        bool b = false;
        float f = 0.0f;
        float rgb[3] = {0.0f, 0.0f, 0.0f};
        void* target = nullptr; // the outside variable, or the string or point
    } cell;
    GrowString valueName;
    GrowString valueLabel;
    GrowArray<GrowString> names;
    GrowArray<int> ids;
    float limits[LimitCount];
};
