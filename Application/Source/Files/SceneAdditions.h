#pragma once
// What a scene reader hands back: how the read went, and everything it read, held aside
// until it is committed to the scene. A failed read commits nothing and the scene stays
// as it was; a partial read (a file damaged or cut short) keeps what came before the
// damage. Reading and committing are separate steps so that a caller can clear the scene
// between them.
#include "Base/GrowArray.h"
#include "Base/GrowString.h"

class Group;
class Material;
class Shape;
struct SceneManagers;

enum class SceneReadStatus {
    Failed,   // nothing usable: the file could not be opened or holds nothing of the format
    Partial,  // the file ends early or is damaged; what came before the damage was read
    Complete, // read to its end
};

// The words every reader gives for numbers read as 0 because they were NaN, infinite or
// beyond the float range; "" for a count of 0.
GrowString nonFiniteNote(int count);

struct SceneReadResult {
    SceneReadStatus status = SceneReadStatus::Failed;
    // Why the read failed or stopped early, and what it left out (a subdivision cut
    // short); empty for a plain complete read.
    GrowString message;

    bool failed() const { return status == SceneReadStatus::Failed; }
    // A reader's notes are joined with "; ".
    void addNote(const GrowString& note);
    // nonFiniteNote as one of the notes.
    void noteNonFinite(int count);
    // Partial, the reason first and the notes so far after it in parentheses.
    void markPartial(const GrowString& why);
    static SceneReadResult failure(const GrowString& why);
};

// A reference image of one view, applied when the additions are committed.
struct ReferenceImageAddition {
    int viewKind = 2;
    GrowString path;
    float corners[12] = {};
    float texCoords[8] = {};
};

struct SceneAdditions {
    // Shapes, texture proxies, instances and lights, in file order (their object numbers).
    GrowArray<Shape*> objects;
    // The file's materials in file order; faces read may point at them.
    GrowArray<Material*> materials;
    GrowArray<Group*> groups;
    GrowArray<ReferenceImageAddition> referenceImages;

    SceneAdditions() = default;
    SceneAdditions(const SceneAdditions&) = delete;
    SceneAdditions& operator=(const SceneAdditions&) = delete;
    // Discards whatever was not committed.
    ~SceneAdditions();

    bool isEmpty() const;
    // Recycles the objects, deletes the materials and groups, drops the images.
    void discard();
    // Hands everything to the scene: the objects in one call, then the groups, then the
    // materials (one named "Default" or "Material0" stands for the scene's default
    // material and is deleted instead; the faces that named it already use the default),
    // then the reference images. The additions are empty afterwards.
    void commit(SceneManagers& managers);
};

// The name a file uses for the scene's default material.
bool isDefaultMaterialName(const GrowString& name);
