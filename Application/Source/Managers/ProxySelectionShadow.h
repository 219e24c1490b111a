#pragma once
// The texture proxies' face bits as the last synchronisation from model space in face mode
// left them. While neither the proxies nor their sources have changed since, the next
// synchronisation clears the proxy faces it set last time and sets those of the selected
// source faces, instead of clearing and copying every face of every proxy: an announcement
// then costs what the selection holds, not what the layouts hold.
//
// Nothing here is read through unless the records' signatures (addresses, counts, change
// counts) still match the live proxies and sources, and a source face is looked up only
// where the live list of its shape holds it at its index.

#include "Base/GrowArray.h"

#include <cstdint>
#include <vector>

class Face;
class SceneSelectionManager;
class SceneObjectManager;
class Shape;
class TextureProxy;
struct FacePair;

class ProxySelectionShadow {
public:
    // The shadow of a selection manager, made on first use; dropped with the manager.
    static ProxySelectionShadow& of(const SceneSelectionManager* owner);
    static void drop(const SceneSelectionManager* owner);
    // The owner's shadow while facesKnown is set, else null (none is made).
    static const ProxySelectionShadow* knownFaces(const SceneSelectionManager* owner);

    // Set while the owner rebuilds the other space's lists after carry: the rebuild then
    // takes a remembered proxy's selected faces from appendSelectedFaces instead of walking.
    bool facesKnown = false;

    // The next synchronisation goes the whole way.
    void forget();
    // After the whole way in face mode: the proxies copied to (the free ones) and every
    // object of UV space, as they are now. The faces' bits are read on first use.
    void remember(const GrowArray<Shape*>& copied, const GrowArray<Shape*>& spaceObjects);
    // The same proxies, objects and sources as remembered, none changed since.
    bool matches(const GrowArray<Shape*>& copied, const GrowArray<Shape*>& spaceObjects) const;
    // For each proxy whose source is selected (active): the proxy faces set last time lose
    // their bit, those standing for the listed source faces (live: the model space's fresh
    // list, which holds every selected face of the active objects) gain it where neither
    // hidden nor locked, and the proxy is selected (never deselected). False, with no bit
    // changed, when a link cannot be trusted: the caller then goes the whole way.
    bool carry(const GrowArray<Face*>& selectedSourceFaces);
    // For a remembered proxy: its selected faces in face order appended to out, true.
    // False for any other object (the caller walks it).
    bool appendSelectedFaces(const Shape* object, GrowArray<Face*>& out) const;

private:
    struct Record {
        TextureProxy* proxy = nullptr;
        Shape* source = nullptr;
        int32_t proxyChanges = 0;
        int32_t sourceChanges = 0;
        int proxyFaces = 0;
        int sourceFaces = 0;
        int pairs = 0;
        const void* proxyFaceData = nullptr;
        const void* sourceFaceData = nullptr;
        const FacePair* pairData = nullptr;
        // An inactive source's faces are not in the model space's list: while it stays
        // inactive its proxy's bits stay as the last copy left them.
        bool sourceSelected = false;
        // Filled by prime: for each source face position, its pair position or -1.
        std::vector<int> pairOfSourceFace;
        // The pair positions whose proxy faces are selected, ascending.
        std::vector<int> selectedPairs;
        bool primed = false;
        // The links broke a rule prime relies on: always the whole way for this proxy.
        bool unusable = false;
    };

    static Record signatureOf(TextureProxy* proxy);
    static bool sameSignature(const Record& a, const Record& b);
    // One pass over the pairs: the source lookup and the faces already selected.
    static bool prime(Record& record);

    std::vector<Record> records;
    GrowArray<Shape*> objects;
    bool valid = false;
};

// ---- The selection manager's steps around the shadow

// The other editing space's bits and lists made to match this space's, for a selection
// announced in mode (SpaceSelection.cpp). listsFresh: this space's lists were rebuilt from
// the bits just before, so face mode from model space may go through the shadow.
void syncOtherSpace(SceneSelectionManager& selection, int mode, bool listsFresh);
// deselectAll without its announcement (SceneSelectionManager.cpp).
void dropSelection(SceneSelectionManager& selection);
// dropSelection's object-mode half: the listed objects, matched against the live objects of
// objects, lose their bit, and the object lists are emptied.
void dropListedObjects(SceneSelectionManager& selection, SceneObjectManager* objects);
