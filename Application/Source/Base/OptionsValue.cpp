/*
 * Builds, reads and releases one typed value whose tag decides which cell field or outside
 * variable is used. The constructors all pass through the private TagInit one, which fixes the tag
 * and clears the limits, and then fill the cell. Held and bound numbers are told apart in the
 * pointer methods, and getters and setters go through these, so a write to a bound value lands in
 * the outside variable, which must stay alive as long as the value is used. For strings and points
 * the cell holds just a pointer, and ownsTarget records whether the destructor must release it.
 */
#include "Base/OptionsValue.h"

#include "Base/Point3D.h"

// The literal 0 matches the int constructor exactly, ahead of the pointer, bool and floating-point
// ones.
OptionsValue OptionsValue::staticValue(0, GrowString(""));

// Wrapping the tag in TagInit keeps this constructor apart from the public ones that take an int
// or a bool. The limits array has no initialiser of its own, so resetLimits must run here before
// anything reads it.
OptionsValue::OptionsValue(TagInit init, const GrowString& name)
    : tag(init.tag), flags(FlagVisible), valueName(name)
{
    resetLimits();
}

OptionsValue::OptionsValue(int value, const GrowString& name) : OptionsValue(TagInit{uint8_t(TypeInt)}, name)
{
    cell.i = value;
}

OptionsValue::OptionsValue(int* target, const GrowString& name) : OptionsValue(TagInit{uint8_t(TypeIntBound)}, name)
{
    cell.target = target;
}

OptionsValue::OptionsValue(bool value, const GrowString& name) : OptionsValue(TagInit{uint8_t(TypeBool)}, name)
{
    cell.b = value;
}

OptionsValue::OptionsValue(bool* target, const GrowString& name) : OptionsValue(TagInit{uint8_t(TypeBoolBound)}, name)
{
    cell.target = target;
}

OptionsValue::OptionsValue(float value, const GrowString& name) : OptionsValue(TagInit{uint8_t(TypeFloat)}, name)
{
    cell.f = value;
}

OptionsValue::OptionsValue(double value, const GrowString& name) : OptionsValue(float(value), name) {}

OptionsValue::OptionsValue(float* target, const GrowString& name) : OptionsValue(TagInit{uint8_t(TypeFloatBound)}, name)
{
    cell.target = target;
}

OptionsValue::OptionsValue(int index, const GrowArray<GrowString>& choices, const GrowString& name)
    : OptionsValue(TagInit{uint8_t(TypeChoice)}, name)
{
    // The index is stored unchecked; choiceName tests it when the name is asked for.
    cell.i = index;
    names = choices;
}

OptionsValue::OptionsValue(int* targetIndex, const GrowArray<GrowString>& choices, const GrowString& name)
    : OptionsValue(TagInit{uint8_t(TypeChoiceBound)}, name)
{
    cell.target = targetIndex;
    names = choices;
}

OptionsValue::OptionsValue(const GrowString& text, const GrowString& name, int kind)
    : OptionsValue(TagInit{uint8_t(kind == TypeFileName ? TypeFileName : TypeString)}, name)
{
    makeOwnString(text);
}

OptionsValue::OptionsValue(GrowString* target, const GrowString& name, int kind)
    : OptionsValue(TagInit{uint8_t(kind == TypeFileName ? TypeFileName : TypeString)}, name)
{
    // Every string value must point to a string: without an outside one it keeps its own.
    if (target)
        cell.target = target;
    else
        makeOwnString(GrowString());
}

OptionsValue::OptionsValue(float* rgb, const GrowString& name, bool bound)
    : OptionsValue(TagInit{uint8_t(bound ? TypeColorBound : TypeColor)}, name)
{
    // A null rgb is accepted either way: a held colour stays at 0, 0, 0, and a bound one falls
    // back to the cell in colorPtr.
    if (bound) {
        cell.target = rgb;
    } else if (rgb) {
        cell.rgb[0] = rgb[0];
        cell.rgb[1] = rgb[1];
        cell.rgb[2] = rgb[2];
    }
}

OptionsValue::OptionsValue(int commandId, const GrowString& label, const GrowString& name, bool isImage)
    : OptionsValue(TagInit{uint8_t(TypeCommand)}, name)
{
    cell.i = commandId;
    valueLabel = label;
    // This has to follow the delegated constructor, whose resetLimits overwrites the whole flags
    // byte.
    setFlag(FlagLabelIsImage, isImage);
}

OptionsValue::OptionsValue(int* targetCommandId, const GrowString& label, const GrowString& name, bool isImage)
    : OptionsValue(TagInit{uint8_t(TypeCommandBound)}, name)
{
    cell.target = targetCommandId;
    valueLabel = label;
    setFlag(FlagLabelIsImage, isImage);
}

OptionsValue::OptionsValue(const Point3D& point, const GrowString& name) : OptionsValue(TagInit{uint8_t(TypePoint)}, name)
{
    makeOwnPoint(point.x, point.y, point.z);
}

OptionsValue::OptionsValue(Point3D* target, const GrowString& name) : OptionsValue(TagInit{uint8_t(TypePointBound)}, name)
{
    // Without an outside point the tag stays TypePointBound although the value owns its point,
    // which is why the destructor releases under both point tags.
    if (target)
        cell.target = target;
    else
        makeOwnPoint(0.0f, 0.0f, 0.0f);
}

OptionsValue::OptionsValue(int index, const GrowArray<int>& commandIds, const GrowString& name)
    : OptionsValue(TagInit{uint8_t(TypeCommandChoice)}, name)
{
    cell.i = index;
    ids = commandIds;
}

OptionsValue::~OptionsValue()
{
    // Values made for a short-lived tool panel or a preset record are deleted with their
    // group; a string or point they made themselves must not outlive them.
    if (ownsTarget && cell.target) {
        // The target is a void pointer, so the tag must supply the real type before release.
        // Strings are deleted, while points go back through recycle.
        if (tag == TypeString || tag == TypeFileName)
            delete static_cast<GrowString*>(cell.target);
        else if (tag == TypePoint || tag == TypePointBound)
            static_cast<Point3D*>(cell.target)->recycle();
    }
    cell.target = nullptr;
}

void OptionsValue::makeOwnString(const GrowString& text)
{
    cell.target = new GrowString(text);
    ownsTarget = true;
}

void OptionsValue::makeOwnPoint(float x, float y, float z)
{
    Point3D* point = new Point3D(x, y, z);
    cell.target = point;
    ownsTarget = true;
}

int OptionsValue::valueType() const
{
    // Clearing the low bit works because each bound tag is one above its held partner: 11 gives
    // 10. Even tags come back unchanged, including 18, which has no bound form.
    if ((tag & 1) && tag <= TypePointBound)
        return tag - 1;
    return tag;
}

// A bound value without a variable (a null target) falls back to its own cell rather
// than writing through a null pointer.
int* OptionsValue::intPtr()
{
    return tag == TypeIntBound && cell.target ? static_cast<int*>(cell.target) : &cell.i;
}

bool* OptionsValue::boolPtr()
{
    return tag == TypeBoolBound && cell.target ? static_cast<bool*>(cell.target) : &cell.b;
}

float* OptionsValue::floatPtr()
{
    return tag == TypeFloatBound && cell.target ? static_cast<float*>(cell.target) : &cell.f;
}

int* OptionsValue::choiceIndexPtr()
{
    // TypeChoice and TypeCommandChoice both keep their index in cell.i, so one accessor serves
    // named choices and command choices.
    return tag == TypeChoiceBound && cell.target ? static_cast<int*>(cell.target) : &cell.i;
}

int* OptionsValue::commandIdPtr()
{
    return tag == TypeCommandBound && cell.target ? static_cast<int*>(cell.target) : &cell.i;
}

float* OptionsValue::colorPtr()
{
    return tag == TypeColorBound && cell.target ? static_cast<float*>(cell.target) : cell.rgb;
}

void OptionsValue::setColor(float r, float g, float b)
{
    // For a bound colour this is the caller's own array, so it must have room for three floats.
    float* rgb = colorPtr();
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
}

void OptionsValue::setColorFrom(const float rgb[3])
{
    setColor(rgb[0], rgb[1], rgb[2]);
}

Point3D* OptionsValue::pointPtr()
{
    // There is no fallback cell for a point as there is for numbers, so callers must expect null
    // when the tag is of another kind.
    return tag == TypePoint || tag == TypePointBound ? static_cast<Point3D*>(cell.target) : nullptr;
}

Point3D OptionsValue::pointValue()
{
    Point3D* point = pointPtr();
    return point ? Point3D(point->x, point->y, point->z) : Point3D(0.0f, 0.0f, 0.0f);
}

void OptionsValue::setPoint(const Point3D& point)
{
    // Copies the coordinates into the existing point, so the pointer stays the same and a bound
    // point changes in place. For another kind nothing happens.
    if (Point3D* target = pointPtr())
        target->set(point.x, point.y, point.z);
}

GrowString* OptionsValue::stringPtr()
{
    return tag == TypeString || tag == TypeFileName ? static_cast<GrowString*>(cell.target) : nullptr;
}

GrowString OptionsValue::stringValue()
{
    GrowString* text = stringPtr();
    return text ? GrowString(text->cStr()) : GrowString();
}

void OptionsValue::setString(const GrowString& text)
{
    // Assigns to the string already pointed to instead of replacing the pointer, so an outside
    // string sees the new text and ownership does not change.
    if (GrowString* target = stringPtr())
        *target = text;
}

GrowString OptionsValue::choiceName()
{
    int index = choiceIndex();
    // A bound index can be changed from outside without passing through this class, so the range
    // is tested at each read rather than when it is set.
    if (index < 0 || index >= names.count)
        return GrowString();
    return GrowString(names[index].cStr());
}

int OptionsValue::chosenCommandId()
{
    int index = choiceIndex();
    // Values of other kinds normally have an empty id list, so they also end here with 0.
    if (index < 0 || index >= ids.count)
        return 0;
    return ids[index];
}

void OptionsValue::setLimit(Limit which, float value)
{
    limits[which] = value;
    // The Limit number serves as both array index and bit position: LimitStep is 2, so it uses
    // limits[2] and bit 4, which is FlagStep. The two enums must keep the same order.
    flags |= uint8_t(1 << which);
}

bool OptionsValue::getLimit(Limit which, float* out) const
{
    // A null out is allowed when just the set or unset answer is wanted. A limit that was not set
    // reads as 0 from resetLimits.
    if (out)
        *out = limits[which];
    return flags & (1 << which);
}

void OptionsValue::setMinimum(float value)
{
    setLimit(LimitMinimum, value);
}

void OptionsValue::setMaximum(float value)
{
    setLimit(LimitMaximum, value);
}

void OptionsValue::setStep(float value)
{
    setLimit(LimitStep, value);
}

void OptionsValue::setRelativeStep(float value)
{
    setLimit(LimitRelativeStep, value);
}

void OptionsValue::setSmallestMagnitude(float value)
{
    setLimit(LimitSmallestMagnitude, value);
}

bool OptionsValue::getMinimum(float* out) const
{
    return getLimit(LimitMinimum, out);
}

bool OptionsValue::getMaximum(float* out) const
{
    return getLimit(LimitMaximum, out);
}

bool OptionsValue::getStep(float* out) const
{
    return getLimit(LimitStep, out);
}

bool OptionsValue::getRelativeStep(float* out) const
{
    return getLimit(LimitRelativeStep, out);
}

bool OptionsValue::getSmallestMagnitude(float* out) const
{
    return getLimit(LimitSmallestMagnitude, out);
}

void OptionsValue::resetLimits()
{
    // Assigning the whole byte also drops FlagUsesUnits and FlagLabelIsImage and makes a hidden
    // value visible again, so those must be set again after a reset.
    flags = FlagVisible;
    for (float& limit : limits)
        limit = 0.0f;
}
