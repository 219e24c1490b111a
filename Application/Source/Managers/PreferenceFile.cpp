// The preference file: a line per group and per item, written aside and renamed into
// place; read back element by element (the text between "<" and ">"), taking the words of
// an element by position. The same format carries the settings file and every preset.
#include "Managers/PreferenceFile.h"

#include "Base/CommandNames.h"
#include "Base/FormatString.h"
#include "Base/OptionsValue.h"
#include "Base/OutsideFile.h"
#include "Base/Point3D.h"
#include "Base/PrefGroup.h"
#include "Base/SafeFileWrite.h"
#include "Base/SaturatingInt.h"
#include "Base/TarnApplicationWindow.h"
#include "Managers/InputBindings.h"
#include "Managers/SceneApplicationManager.h"

#include <cerrno>
#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

// Item lookup by name for one read: a group that takes unknown items can grow to thousands
// of them, and a search of the list for every element made reading such a file quadratic.
// The first item of a name wins, as with PrefGroup::findItem.
class ItemIndex {
public:
    OptionsValue* find(PrefGroup* group, const GrowString& name)
    {
        auto& names = namesOf(group);
        auto found = names.find(key(name));
        return found == names.end() ? nullptr : found->second;
    }
    void add(PrefGroup* group, OptionsValue* item)
    {
        namesOf(group).emplace(key(item->name()), item);
    }
    void forget(PrefGroup* group) { groups.erase(group); }

private:
    using Names = std::unordered_map<std::string, OptionsValue*>;
    static std::string key(const GrowString& name) { return std::string(name.cStr(), size_t(name.length())); }
    Names& namesOf(PrefGroup* group)
    {
        auto made = groups.try_emplace(group);
        if (made.second)
            for (OptionsValue* value : group->items)
                if (value)
                    made.first->second.emplace(key(value->name()), value);
        return made.first->second;
    }
    std::unordered_map<PrefGroup*, Names> groups;
};


// Quotes and angle brackets would end the value or the element early.
GrowString escaped(const GrowString& text)
{
    GrowString out("");
    for (const char* c = text.cStr(); *c; c++) {
        switch (*c) {
        case '"': out += "&quot;"; break;
        case '>': out += "&gt;"; break;
        case '<': out += "&lt;"; break;
        case '&': out += "&amp;"; break;
        default: out += *c;
        }
    }
    return out;
}

// Undoes escaped; any other "&" stays as it is, so files written before escaping read as
// they always did.
GrowString unescaped(const char* text, int length)
{
    // Most values hold no entity: taken as they stand.
    if (!std::memchr(text, '&', size_t(length > 0 ? length : 0)))
        return GrowString(text, length);
    static const struct {
        const char* entity;
        char c;
    } entities[] = {{"&quot;", '"'}, {"&gt;", '>'}, {"&lt;", '<'}, {"&amp;", '&'}};
    GrowArray<char> out;
    for (int i = 0; i < length; i++) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& e : entities) {
                const int n = int(std::strlen(e.entity));
                if (i + n <= length && std::strncmp(text + i, e.entity, size_t(n)) == 0) {
                    out.append(e.c);
                    i += n - 1;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out.append(text[i]);
    }
    out.append('\0');
    return GrowString(out);
}

// "%f" as always; a small non-zero value that "%f" would turn into 0 keeps its digits.
GrowString floatText(float value)
{
    const double v = double(value);
    if (v != 0.0 && std::isfinite(v) && std::fabs(v) < 0.0000005)
        return formatString("%.9g", v);
    return formatString("%f", v);
}

// A number of the file: decimal text, 0 when it is none (or not finite).
double numberOf(const GrowString& text)
{
    return text.toDouble();
}

// The same for text that ends in a NUL, read in the "C" locale as GrowString::toDouble
// reads it, without making a string.
double textNumber(const char* text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char* end = nullptr;
    const double value = cLocale ? strtod_l(text, &end, cLocale) : std::strtod(text, &end);
    return std::isfinite(value) ? value : 0.0;
}

// Limits the item declares; a value read from a file stays within them.
double clampedToLimits(OptionsValue* item, double value)
{
    float limit = 0.0f;
    if (item->getMinimum(&limit) && value < double(limit))
        value = double(limit);
    if (item->getMaximum(&limit) && value > double(limit))
        value = double(limit);
    return value;
}

// Three numbers separated by white space; missing ones read as 0.
void threeNumbers(const GrowString& text, float out[3])
{
    GrowString rest = text;
    for (int i = 0; i < 3; i++) {
        GrowString word = rest.takeFirstWord();
        out[i] = float(numberOf(word));
        if (!std::isfinite(out[i]))
            out[i] = 0.0f;
    }
}

void writeItem(GrowString& out, OptionsValue* item)
{
    const GrowString name = escaped(item->name());
    switch (item->valueType()) {
    case OptionsValue::TypeInt:
        out += formatString("\t<item type=\"int\" name=\"%s\" val=\"%i\"></item>\n", name.cStr(), item->intValue());
        break;
    case OptionsValue::TypeBool:
        out += formatString("\t<item type=\"bool\" name=\"%s\" val=\"%i\"></item>\n", name.cStr(),
                            item->boolValue() ? 1 : 0);
        break;
    case OptionsValue::TypeFloat:
        out += formatString("\t<item type=\"float\" name=\"%s\" val=\"%s\"></item>\n", name.cStr(),
                            floatText(item->floatValue()).cStr());
        break;
    case OptionsValue::TypeChoice:
        out += formatString("\t<item type=\"choice\" name=\"%s\" val=\"%i\"></item>\n", name.cStr(),
                            item->choiceIndex());
        break;
    case OptionsValue::TypeString:
    case OptionsValue::TypeFileName:
        out += formatString("\t<item type=\"string\" name=\"%s\" val=\"%s\"></item>\n", name.cStr(),
                            escaped(item->stringValue()).cStr());
        break;
    case OptionsValue::TypeColor: {
        const float* rgb = item->colorPtr();
        out += formatString("\t<item type=\"color\" name=\"%s\" val=\"%s %s %s\"></item>\n", name.cStr(),
                            floatText(rgb[0]).cStr(), floatText(rgb[1]).cStr(), floatText(rgb[2]).cStr());
        break;
    }
    case OptionsValue::TypePoint: {
        const Point3D p = item->pointValue();
        out += formatString("\t<item type=\"point\" name=\"%s\" val=\"%s %s %s\"></item>\n", name.cStr(),
                            floatText(p.x).cStr(), floatText(p.y).cStr(), floatText(p.z).cStr());
        break;
    }
    default:
        // Command buttons and command choices are part of the window, not of the settings.
        break;
    }
}

// A held item of the file's kind, for a group that takes items it lacks. A "choice" has
// no names to choose from here, so it becomes an int.
OptionsValue* newItemOfKind(int kind, const GrowString& name)
{
    switch (kind) {
    case OptionsValue::TypeInt:
    case OptionsValue::TypeChoice:
        return new OptionsValue(0, name);
    case OptionsValue::TypeBool:
        return new OptionsValue(false, name);
    case OptionsValue::TypeFloat:
        return new OptionsValue(0.0f, name);
    case OptionsValue::TypeString:
        return new OptionsValue(GrowString(""), name, OptionsValue::TypeString);
    case OptionsValue::TypeColor: {
        float rgb[3] = {0.0f, 0.0f, 0.0f};
        return new OptionsValue(rgb, name, false);
    }
    case OptionsValue::TypePoint:
        return new OptionsValue(Point3D(0.0f, 0.0f, 0.0f), name);
    default:
        return nullptr;
    }
}

// The value text into the item, by the item's own kind.
void setItemValue(OptionsValue* item, const GrowString& text)
{
    switch (item->valueType()) {
    case OptionsValue::TypeInt:
        item->setInt(saturatingInt(clampedToLimits(item, numberOf(text))));
        break;
    case OptionsValue::TypeBool:
        item->setBool(numberOf(text) != 0.0);
        break;
    case OptionsValue::TypeFloat: {
        double value = clampedToLimits(item, numberOf(text));
        // Beyond a float's range the value would become infinite.
        if (!std::isfinite(float(value)))
            value = 0.0;
        item->setFloat(float(value));
        break;
    }
    case OptionsValue::TypeChoice: {
        // An index without a choice would show nothing and be read as nothing.
        const int index = saturatingInt(numberOf(text));
        if (item->choiceNames().count == 0 || (index >= 0 && index < item->choiceNames().count))
            item->setChoiceIndex(index);
        break;
    }
    case OptionsValue::TypeString:
    case OptionsValue::TypeFileName:
        item->setString(text);
        break;
    case OptionsValue::TypeColor: {
        float rgb[3];
        threeNumbers(text, rgb);
        item->setColor(rgb[0], rgb[1], rgb[2]);
        break;
    }
    case OptionsValue::TypePoint: {
        float xyz[3];
        threeNumbers(text, xyz);
        item->setPoint(Point3D(xyz[0], xyz[1], xyz[2]));
        break;
    }
    default:
        break;
    }
}

// Groups the program does not know that one file may add: a newer version's settings file
// holds a few; a file holding thousands is no settings file.
constexpr int maxGroupsMadeByOneFile = 256;

// The window's layout is a few kilobytes; anything near this is no layout.
constexpr qint64 maxLayoutFileBytes = qint64(1) << 20;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

int SceneApplicationManager::preferenceTypeCode(const GrowString& word)
{
    return ::preferenceTypeCode(word.cStr(), word.length());
}

int preferenceTypeCode(const char* word, int length)
{
    static const struct {
        const char* word;
        int code;
    } codes[] = {{"int", OptionsValue::TypeInt},       {"bool", OptionsValue::TypeBool},
                 {"float", OptionsValue::TypeFloat},   {"choice", OptionsValue::TypeChoice},
                 {"string", OptionsValue::TypeString}, {"point", OptionsValue::TypePoint},
                 {"color", OptionsValue::TypeColor}};
    for (const auto& c : codes)
        if (std::strlen(c.word) == size_t(length) && std::memcmp(c.word, word, size_t(length)) == 0)
            return c.code;
    return -1;
}

int PreferenceWords::typeCode(int i) const
{
    if (i < 0 || i >= count)
        return -1;
    const Word& w = words[i];
    if (std::memchr(w.value, '&', size_t(w.valueLength)))
        return SceneApplicationManager::preferenceTypeCode(valueText(i));
    return preferenceTypeCode(w.value, w.valueLength);
}

GrowString SceneApplicationManager::preferencesFolder() const { return userFolder + "Preferences/"; }

bool SceneApplicationManager::writePreferenceFile(const GrowArray<PrefGroup*>& groups, const GrowString& path,
                                                  GrowString* reason)
{
    GrowString text("<preffile>\n");
    for (PrefGroup* group : groups) {
        if (!group || group->itemCount() == 0)
            continue;
        text += formatString("<prefgrp name=\"%s\" id=\"%i\">\n", escaped(GrowString(commandName(group->groupId))).cStr(),
                             group->groupId);
        for (OptionsValue* item : group->items)
            if (item)
                writeItem(text, item);
        text += "</prefgrp>\n";
    }
    text += "</preffile>\n";
    return writeFileSafely(
        path,
        [&](const GrowString& temporary, GrowString* why) {
            std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(temporary.cStr(), "wb"), &std::fclose);
            const size_t length = size_t(text.length());
            errno = 0;
            if (!file || std::fwrite(text.cStr(), 1, length, file.get()) != length || std::fflush(file.get()) != 0 ||
                std::fclose(file.release()) != 0) {
                if (why)
                    *why = writeFailureText(path, errno);
                return false;
            }
            return true;
        },
        reason);
}

bool readPreferenceWords(PreferenceSource& source, PreferenceWords& words)
{
    words.count = 0;
    const char* text = source.text;
    if (!text || source.position >= source.length)
        return false;
    // Up to and including the next "<".
    const void* open = std::memchr(text + source.position, '<', size_t(source.length - source.position));
    if (!open) {
        source.position = source.length;
        return false;
    }
    const int64_t start = static_cast<const char*>(open) - text + 1;
    // The element's end, looked for no further than the longest element read.
    const int64_t window = PreferenceSource::maxElementBytes + 2;
    const int64_t limit = std::min(source.length, start + window);
    const void* close = std::memchr(text + start, '>', size_t(limit - start));
    if (!close) {
        if (start + window <= source.length)
            source.oversizedElement = true;
        source.position = source.length;
        return false; // the file ended inside the element, or the element is too long
    }
    const int64_t end = static_cast<const char*>(close) - text;
    source.position = end + 1;

    int64_t i = start;
    while (i < end && words.count < PreferenceSource::maxWords) {
        while (i < end && isBlank(text[i]))
            i++;
        if (i >= end)
            break;
        // A word ends at white space met after an even number of quotes.
        const int64_t wordStart = i;
        int quotes = 0;
        while (i < end && !(isBlank(text[i]) && quotes % 2 == 0)) {
            if (text[i] == '"')
                quotes++;
            i++;
        }
        const char* word = text + wordStart;
        const int length = int(i - wordStart);
        int equals = -1, firstQuote = -1, secondQuote = -1;
        for (int k = 0; k < length; k++) {
            if (word[k] == '=' && equals < 0)
                equals = k;
            if (word[k] == '"') {
                if (firstQuote < 0)
                    firstQuote = k;
                else if (secondQuote < 0)
                    secondQuote = k;
            }
        }
        PreferenceWords::Word& w = words.words[words.count++];
        w.key = word;
        w.keyLength = equals < 0 ? length : equals;
        if (firstQuote < 0) {
            w.value = word + length;
            w.valueLength = 0;
        } else {
            w.value = word + firstQuote + 1;
            w.valueLength = (secondQuote < 0 ? length : secondQuote) - firstQuote - 1;
        }
    }
    return true;
}

GrowString PreferenceWords::valueText(int i) const
{
    if (i < 0 || i >= count)
        return GrowString("");
    return unescaped(words[i].value, words[i].valueLength);
}

double PreferenceWords::valueNumber(int i) const
{
    if (i < 0 || i >= count)
        return 0.0;
    const Word& w = words[i];
    // A short value without entities is read where it stands, with no string made.
    char room[64];
    if (w.valueLength >= int(sizeof room) || std::memchr(w.value, '&', size_t(w.valueLength)))
        return numberOf(valueText(i));
    std::memcpy(room, w.value, size_t(w.valueLength));
    room[w.valueLength] = 0;
    return textNumber(room);
}

bool SceneApplicationManager::readPreferenceElement(PreferenceSource& source, GrowArray<GrowString>& tokens)
{
    tokens.clear();
    PreferenceWords words;
    if (!readPreferenceWords(source, words))
        return false;
    for (int k = 0; k < words.count; k++) {
        tokens.append(GrowString(words.words[k].key, words.words[k].keyLength));
        tokens.append(words.valueText(k));
    }
    return true;
}

int SceneApplicationManager::readPreferenceText(const char* text, int64_t length, const GrowArray<PrefGroup*>& allowed,
                                                const GrowString& origin)
{
    int groupsRead = 0;
    // The groups by id, and the allowed ones, as tables: a file of many group elements
    // made a search of the lists for each one quadratic.
    std::unordered_map<int, PrefGroup*> groupsById;
    for (PrefGroup* group : preferenceGroups)
        if (group)
            groupsById.emplace(group->groupId, group);
    std::unordered_set<const PrefGroup*> allowedGroups(allowed.begin(), allowed.end());
    int groupsMade = 0;
    bool tooManyGroups = false;
    PreferenceSource source(text, length);
    // Items before the first group go nowhere.
    PrefGroup placeholder(GrowString("Dummy"), -1);
    PrefGroup* current = &placeholder;
    PreferenceWords words;
    ItemIndex index;
    while (readPreferenceWords(source, words)) {
        if (words.count == 0)
            continue;
        if (current && words.keyIs(0, "item") && words.count >= 3) {
            // Elements without a value word are left out: they would set a value from nothing.
            if (words.count < 4)
                continue;
            const int kind = words.typeCode(1);
            if (kind < 0)
                continue;
            const GrowString name = words.valueText(2);
            OptionsValue* item = index.find(current, name);
            if (!item) {
                if (!current->acceptsUnknownItems())
                    continue;
                item = newItemOfKind(kind, name);
                if (!item)
                    continue;
                current->addItem(item);
                index.add(current, item);
            }
            setItemValue(item, words.valueText(3));
        } else if (words.keyIs(0, "prefgrp")) {
            if (words.count < 3) {
                current = nullptr;
                continue;
            }
            const int groupId = saturatingInt(words.valueNumber(2));
            auto known = groupsById.find(groupId);
            PrefGroup* group = known == groupsById.end() ? nullptr : known->second;
            // Only a whole-tree read keeps groups the program does not know (a newer
            // version's), and only so many from one file.
            if (!group && allowed.count == 0) {
                if (groupsMade >= maxGroupsMadeByOneFile) {
                    tooManyGroups = true;
                    current = nullptr;
                    continue;
                }
                group = getPrefGroup(groupId);
                groupsById.emplace(groupId, group);
                groupsMade++;
            }
            if (!group || (allowed.count > 0 && !allowedGroups.count(group))) {
                current = nullptr;
                continue;
            }
            current = group;
            ++groupsRead;
            // The file's shortcuts replace the ones there are.
            if (group->groupId == 116) {
                bindings->shortcuts.clear();
                group->deleteItems();
                index.forget(group);
            }
        }
    }
    if (source.oversizedElement)
        showMessage(formatString("%s holds an element over 1 MB; the rest of it was not read", origin.cStr()), 0);
    if (tooManyGroups)
        showMessage(formatString("%s holds more than %i unknown groups; the others were left out", origin.cStr(),
                                 maxGroupsMadeByOneFile),
                    0);
    refreshScene();
    return groupsRead;
}

bool SceneApplicationManager::readPreferenceBytes(const GrowString& path, QByteArray& bytes)
{
    QFile file;
    QString why;
    if (!openOutsideFile(path, PreferenceSource::maxFileBytes, file, &why)) {
        // A file that is simply not there is no news; anything else is told.
        if (outsidePathExists(path))
            showMessage(GrowString(why.toUtf8().constData()), 0);
        return false;
    }
    bytes = file.readAll();
    return true;
}

bool SceneApplicationManager::readPreferenceFile(const GrowString& path, const GrowArray<PrefGroup*>& allowed)
{
    QByteArray bytes;
    if (!readPreferenceBytes(path, bytes))
        return false;
    readPreferenceText(bytes.constData(), bytes.size(), allowed, path);
    return true;
}

bool SceneApplicationManager::readPreferenceFiles()
{
    for (int& slot : bindings->mouseBindings)
        slot = -1;
    readPreferenceFile(preferencesFolder() + settingsFileName, GrowArray<PrefGroup*>());
    return true;
}

bool SceneApplicationManager::writePreferenceFiles(GrowString* reason)
{
    const GrowString folder = preferencesFolder();
    GrowString why;
    const bool settingsWritten = writePreferenceFile(preferenceGroups, folder + settingsFileName, &why);
    GrowString layoutWhy;
    const bool layoutWritten = writeWindowLayout(folder + layoutFileName, &layoutWhy);
    if (settingsWritten && !layoutWritten)
        why = layoutWhy;
    if (reason)
        *reason = why;
    return settingsWritten && layoutWritten;
}

bool SceneApplicationManager::writeWindowLayout(const GrowString& path, GrowString* reason)
{
    char* bytes = nullptr;
    int length = 0;
    if (applicationWindow)
        applicationWindow->saveLayoutState(&bytes, &length);
    std::unique_ptr<char[]> owned(bytes);
    // A window without a layout has nothing to keep; that is no failure to tell, and the
    // file from before stays.
    if (!bytes || length <= 0)
        return false;
    return writeFileSafely(
        path,
        [&](const GrowString& temporary, GrowString* why) {
            std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(temporary.cStr(), "wb"), &std::fclose);
            errno = 0;
            if (!file || std::fwrite(bytes, 1, size_t(length), file.get()) != size_t(length) ||
                std::fflush(file.get()) != 0 || std::fclose(file.release()) != 0) {
                if (why)
                    *why = writeFailureText(path, errno);
                return false;
            }
            return true;
        },
        reason);
}

bool SceneApplicationManager::readWindowLayout(const GrowString& path)
{
    QFile file;
    QString why;
    if (!openOutsideFile(path, maxLayoutFileBytes, file, &why))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || !applicationWindow)
        return false;
    applicationWindow->restoreLayoutState(bytes.constData(), bytes.size());
    return true;
}
