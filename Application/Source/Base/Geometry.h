#pragma once
// The base of every mesh element and shape: a tag (sort and search key, second scratch
// mark), an index (position in its list), and two flag bytes.

#include <cstdint>

enum GeometryFlag : uint8_t {
    GeomSelected = 1 << 0,
    GeomHidden = 1 << 1,
    GeomChanged = 1 << 2,
    GeomPooled = 1 << 7,
};

enum GeometryKind {
    GeometryVertex = 0,
    GeometryPoint3D = 1,
    GeometryEdge = 2,
    GeometryFace = 3,
    GeometryInnerShape = 4,
    GeometryBase = 5,
};

// Locking (groups, scene): bit of flags2 shared by every element kind. Shapes keep their
// lock in the mode word instead (ModeLocked).
enum GeometryFlag2 : uint8_t {
    GeomLocked = 1 << 2,
};

namespace PoolDetail {
// Takes pending in this thread (see GeometryPool.h): most constructions find none.
extern __thread int pendingCount;
bool takePooledNote(const void* p);
} // namespace PoolDetail

class Geometry {
public:
    int32_t tag;
    int32_t index;
    uint8_t flags;
    uint8_t flags2;

    virtual ~Geometry() = default;
    // Clears what the object owns and gives a pooled object back to its pool.
    virtual void recycle() = 0;
    virtual void copyFrom(const Geometry* other);
    virtual int geometryType() const;

    bool isSelected() const { return flags & GeomSelected; }
    bool isHidden() const { return flags & GeomHidden; }
    bool isChanged() const { return flags & GeomChanged; }
    bool isPooled() const { return flags & GeomPooled; }
    void setSelected(bool on) { setFlag(GeomSelected, on); }
    void setHidden(bool on) { setFlag(GeomHidden, on); }
    void setChanged(bool on) { setFlag(GeomChanged, on); }
    void setFlag(uint8_t bit, bool on) { flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit); }
    void setFlag2(uint8_t bit, bool on) { flags2 = on ? uint8_t(flags2 | bit) : uint8_t(flags2 & ~bit); }

protected:
    // Keeps only the pooled bit of the flag byte, clears bits 1-5 of the second, index 0.
    // The tag starts at 0.
    Geometry() : tag(0), index(0), flags(pooledFlag()), flags2(0) {}
    Geometry(const Geometry& other) : tag(other.tag), index(0), flags(pooledFlag()), flags2(0) {}
    Geometry& operator=(const Geometry&) { return *this; }

private:
    // The pooled bit for an object built in memory its pool just handed out.
    uint8_t pooledFlag() const
    {
        return PoolDetail::pendingCount != 0 && PoolDetail::takePooledNote(this) ? GeomPooled : 0;
    }
};

// Stamp for marking elements: a process-wide counter that starts at 100000000 and
// is never reset, so a fresh stamp is carried by no element yet.
int getUniqueLargeInt();
