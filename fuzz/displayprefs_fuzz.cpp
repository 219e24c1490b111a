// The display manager's preference groups as a preference file or a preset may bring them:
// any item name, index, kind and value in any of the seven groups. Loading must leave
// every viewport on one of the ten cameras, one of the six layouts current under its own
// id, and a default light set of at least one light and at most one per "NewLight" item,
// every number of it finite and in the ranges GL takes. What is then stored must load and
// store again to the same items.
#include "FuzzBytes.h"

#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Managers/Camera.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "Shapes/Light.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Groups::all follows this order, so a selector byte taken modulo 7 picks the group: 0 or 7 gives
// group 51, the one whose NewLight items are counted.
const int groupIds[7] = {51, 91, 93, 94, 255, 256, 92};
const char* const keys[] = {"CameraName", "LeftSide",     "RightSide",   "BottomSide", "TopSide",
                            "Alternate",  "Current",      "NewLight",    "Ambient",    "Diffuse",
                            "Specular",   "Constant",     "Linear",      "Quadratic",  "SpotCutoff",
                            "SpotExponent", "Position",   "Target",      "LockDefaultLights"};
const int keyCount = sizeof keys / sizeof keys[0];
// Eleven different names against ten cameras, so at least one of them matches no camera and tries
// the unknown-name path.
const char* const names[] = {"Perspective", "UV 3D", "UV 2D", "Top",  "Free Ortho", "Bottom",
                             "Right",       "Left",  "Front", "Back", "Nowhere"};
const int nameCount = sizeof names / sizeof names[0];
const int maxItems = 512;

using Bytes = FuzzBytes;

// The first byte modulo 20 picks one of the 19 keys, and the remainder 19 takes up to 11 bytes of
// free text instead. A second choice then adds a suffix: any 32-bit number, nothing, a small
// number or raw text.
GrowString itemName(Bytes& in)
{
    const int k = in.next() % (keyCount + 1);
    std::string name = k < keyCount ? keys[k] : in.nextText(in.next() % 12);
    switch (in.next() % 4) {
    case 0: name += " " + std::to_string(int32_t(in.next32())); break;
    case 1: break;
    // Indices 0 to 7 lie at or near the plausible range, which random 32-bit numbers would hardly
    // ever hit.
    case 2: name += " " + std::to_string(in.next() % 8); break;
    // Without a space the text usually joins the key, so "NewLight" can become "NewLightx", whose
    // first word is no longer the key.
    default: name += in.nextText(in.next() % 8); break;
    }
    return GrowString(name.data(), int(name.size()));
}

GrowString itemText(Bytes& in)
{
    const int choice = in.next();
    if (choice < nameCount)
        return GrowString(names[choice]);
    // Asks for at most 255 * 16 = 4080 bytes, so long strings are tried too.
    const int length = in.next() * (1 + in.next() % 16);
    const std::string text = in.nextText(length);
    return GrowString(text.data(), int(text.size()));
}

// The kind is drawn independently of the name, so a key such as "Ambient" can arrive as a bool or
// a string. The caller owns the returned item.
OptionsValue* makeItem(Bytes& in)
{
    const GrowString name = itemName(in);
    switch (in.next() % 9) {
    case 0: return new OptionsValue(int(in.next32()), name);
    case 1: return new OptionsValue(bool(in.next() & 1), name);
    case 2: return new OptionsValue(in.nextFloat(), name);
    case 3: return new OptionsValue(itemText(in), name, OptionsValue::TypeString);
    case 4: {
        float rgb[3] = {in.nextFloat(), in.nextFloat(), in.nextFloat()};
        return new OptionsValue(rgb, name, false);
    }
    case 5: {
        // Three declarations fix the reading order as x, y, z; calls placed directly in the
        // argument list could run in any order.
        const float x = in.nextFloat(), y = in.nextFloat(), z = in.nextFloat();
        return new OptionsValue(Point3D(x, y, z), name);
    }
    case 6: return new OptionsValue(itemText(in), name, OptionsValue::TypeFileName);
    // The list of choices is empty, so no index is valid for it.
    case 7: return new OptionsValue(int(in.next32()), GrowArray<GrowString>(), name);
    default: return new OptionsValue(int(in.next32()), GrowString("label"), name, false);
    }
}

// Owns the seven groups and their items; list holds the same pointers in the form the manager
// takes. A copy would delete everything twice, so pass it by reference.
struct Groups {
    PrefGroup* all[7];
    GrowArray<PrefGroup*> list;
    Groups()
    {
        for (int i = 0; i < 7; i++) {
            all[i] = new PrefGroup(GrowString("group"), groupIds[i]);
            list.append(all[i]);
        }
    }
    ~Groups()
    {
        for (PrefGroup* g : all) {
            g->deleteItems();
            delete g;
        }
    }
};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool finite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

bool finitePoint(const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// newLightItems is the number of NewLight items in the loaded group 51, which bounds the light
// count from above.
void checkState(SceneDisplayManager& m, int newLightItems)
{
    // The position in this array is the layout id, so the range check on currentLayoutId has to
    // come before it is used as an index.
    ViewportLayout* byId[6] = {m.singleLayout,           m.fourViewLayout,       m.verticalSplitLayout,
                               m.horizontalSplitLayout, m.threeViewRightLayout, m.threeViewLeftLayout};
    check(m.currentLayoutId >= 0 && m.currentLayoutId < 6);
    check(m.currentLayout == byId[m.currentLayoutId] && m.currentLayout->layoutId == m.currentLayoutId);
    check(m.alternateLayoutId >= 0 && m.alternateLayoutId < 6);
    for (ViewportLayout* layout : byId) {
        for (int i = 0; i < layout->count(); i++) {
            bool known = false;
            for (int c = 0; c < m.cameras.count; c++)
                known = known || layout->viewports[i]->camera == m.cameras[c];
            check(known);
        }
    }
    check(m.defaultLights.count >= 1);
    // With no NewLight item one light is still required, so the limit is 1; with three items, one
    // to three lights pass.
    check(m.defaultLights.count <= (newLightItems > 0 ? newLightItems : 1));
    for (int i = 0; i < m.defaultLights.count; i++) {
        const Light* l = m.defaultLights[i];
        check(l != nullptr);
        check(l->type >= LightPoint && l->type <= LightDirectional);
        check(finite3(l->ambient) && finite3(l->diffuse) && finite3(l->specular));
        // Infinity would pass the >= 0 test alone, hence isfinite. The cutoff and exponent ranges
        // below need no such call, as NaN and infinity fail them.
        for (float a : {l->constantAttenuation, l->linearAttenuation, l->quadraticAttenuation})
            check(std::isfinite(a) && a >= 0.0f);
        check((l->spotCutoff >= 0.0f && l->spotCutoff <= 90.0f) || l->spotCutoff == 180.0f);
        check(l->spotExponent >= 0.0f && l->spotExponent <= 128.0f);
        check(finitePoint(l->pivot()) && finitePoint(l->target));
    }
}

// Comparing bits tells -0 from 0 and lets a NaN equal an identical NaN, which == would not.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameItem(OptionsValue* a, OptionsValue* b)
{
    if (!(a->name() == b->name()) || a->type() != b->type())
        return false;
    switch (a->valueType()) {
    case OptionsValue::TypeInt: return a->intValue() == b->intValue();
    case OptionsValue::TypeBool: return a->boolValue() == b->boolValue();
    case OptionsValue::TypeFloat: return sameBits(a->floatValue(), b->floatValue());
    case OptionsValue::TypeString: return a->stringValue() == b->stringValue();
    case OptionsValue::TypeColor:
        for (int i = 0; i < 3; i++)
            if (!sameBits(a->colorPtr()[i], b->colorPtr()[i]))
                return false;
        return true;
    case OptionsValue::TypePoint: {
        const Point3D p = a->pointValue(), q = b->pointValue();
        return sameBits(p.x, q.x) && sameBits(p.y, q.y) && sameBits(p.z, q.z);
    }
    default: return false; // the display manager writes no other kind
    }
}

// Items are paired by position, so a change in the order of storing counts as a difference.
bool sameGroups(const Groups& a, const Groups& b)
{
    for (int g = 0; g < 7; g++) {
        if (a.all[g]->itemCount() != b.all[g]->itemCount())
            return false;
        for (int i = 0; i < a.all[g]->itemCount(); i++)
            if (!sameItem(a.all[g]->item(i), b.all[g]->item(i)))
                return false;
    }
    return true;
}

// One manager for every input, as in the program; each input starts from the state after
// construction, restored from the groups stored right after it was made.
SceneDisplayManager& manager()
{
    static SceneDisplayManager* m = nullptr;
    static Groups* initial = nullptr;
    if (!m) {
        m = new SceneDisplayManager;
        initial = new Groups;
        // Must run before any fuzzed group is loaded, or the saved starting state would carry an
        // input's values.
        m->storePreferences(initial->list);
    }
    // Reloading here keeps one input's settings from reaching the next, so a failure can be
    // repeated from its input alone.
    m->loadPreferences(initial->list);
    return *m;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    SceneDisplayManager& m = manager();
    Bytes in(data, size);
    Groups loaded;
    int newLightItems = 0;
    for (int n = 0; n < maxItems && !in.done(); n++) {
        PrefGroup* group = loaded.all[in.next() % 7];
        OptionsValue* item = makeItem(in);
        // Repeated names each count, and "NewLight 3" counts too, but the same name in another
        // group does not.
        if (group->groupId == 51 && item->name().firstWord() == GrowString("NewLight"))
            newLightItems++;
        // The group now holds the item, and the destructor of loaded frees it.
        group->addItem(item);
    }

    m.loadPreferences(loaded.list);
    checkState(m, newLightItems);

    // The comparison is between two stored sets, not with the loaded items, since loading may drop
    // or correct what it was given.
    Groups first, second;
    m.storePreferences(first.list);
    m.loadPreferences(first.list);
    // The stored groups were not counted, so the manager's own light count serves as the limit;
    // the other rules are tested in full.
    checkState(m, m.defaultLights.count);
    m.storePreferences(second.list);
    check(sameGroups(first, second));
    return 0;
}
