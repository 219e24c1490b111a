// The instance object: construction, the master link, and the transform that places the
// master's points in the world.
#include "Shapes/ShapeInstance.h"

#include "Base/Matrix4D.h"

#include <GL/gl.h>

// Keeps an instance's placement as three matrix factors and applies their product to the GL stack
// or to single points. The constructors follow the source to a real shape, take over pivot, axes
// and scale, and finish in refreshTransform, which rebuilds the two axis matrices when axis points
// have moved. The scaling calls change only the scale factor, which refreshTransform never
// touches. Drawing and point conversion read the stored matrices as they are, so refreshTransform
// has to run first after either shape's axes change.
GeometryPool<ShapeInstance> ShapeInstance::shapeInstancePool;
TARN_POOLED_NEW_IMPL(ShapeInstance, ShapeInstance::shapeInstancePool)

namespace {

// Mode-word bits 5-9: the shading mode.
constexpr uint16_t shadingBits = uint16_t(31 << 5);

void setIdentity(float* m)
{
    // The multiples of 5 below 16 are 0, 5, 10 and 15, the diagonal in row or column order alike.
    for (int k = 0; k < 16; k++)
        m[k] = (k % 5 == 0) ? 1.0f : 0.0f;
}

void copyMatrix(float* to, const float* from)
{
    for (int k = 0; k < 16; k++)
        to[k] = from[k];
}

void storeMatrix(float* to, const Matrix4D& from)
{
    for (int k = 0; k < 16; k++)
        to[k] = float(from.m[k]);
}

// The matrix whose first three columns are the three axis points as vectors.
void setAxisColumns(float* m, const Point3D& x, const Point3D& y, const Point3D& z)
{
    const Point3D* columns[3] = {&x, &y, &z};
    for (int c = 0; c < 3; c++) {
        // Column c starts at element 4 * c, so the Y axis point fills elements 4, 5 and 6.
        m[4 * c + 0] = columns[c]->x;
        m[4 * c + 1] = columns[c]->y;
        m[4 * c + 2] = columns[c]->z;
        m[4 * c + 3] = 0.0f;
    }
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

// Component by component; a NaN never equals.
bool samePoint(const Point3D& a, const Point3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void copyModeBits(uint16_t& mode, uint16_t source, uint16_t bits)
{
    // Bits outside the mask keep their value. With the shading mask 0x3E0, mode 0x21 and source
    // 0x40 give 0x41: bit 0 stays, bit 5 is cleared and bit 6 comes in.
    mode = uint16_t((mode & ~bits) | (source & bits));
}

} // namespace

Shape* resolveInstanceMaster(Shape* source)
{
    // A master is never an instance, so one step ends every chain that the constructors
    // made; the bound only keeps a damaged link from looping.
    for (int step = 0; source && source->shapeKind() == 2 && step < 64; step++)
        source = static_cast<ShapeInstance*>(source)->master;
    // Still on an instance after 64 steps means the links loop; the caller then gets null, as for
    // an instance without a master.
    if (source && source->shapeKind() == 2)
        return nullptr;
    return source;
}

// Leaves both scale matrices unset, so each constructor has to fill them before it asks isScaled.
void ShapeInstance::startTransform()
{
    setIdentity(masterAxesInverse);
    setIdentity(axesMatrix);
    // No real direction equals (0, 0, 0), so the first scaleAlongAxis saves its base scaling.
    lastScaleAxis.set(0.0f, 0.0f, 0.0f);
    mirrorInstance = false;
}

ShapeInstance::ShapeInstance(Shape* source, const float* scale, const Point3D& pivot, const Point3D& x,
                             const Point3D& y, const Point3D& z)
    : Shape()
{
    master = resolveInstanceMaster(source);
    // The bits come from source itself, even where source is an instance and master is the shape
    // behind it.
    if (source)
        copyModeBits(modeFlags, source->modeFlags, uint16_t(ModeShowWire | shadingBits));
    pivotPoint.set(pivot);
    axisXPoint.set(x);
    axisYPoint.set(y);
    axisZPoint.set(z);
    startTransform();
    copyMatrix(scaleMatrix, scale);
    copyMatrix(baseScaleMatrix, scale);
    scaledFlag = isScaled();
    refreshTransform(true);
}

ShapeInstance::ShapeInstance(Shape* source, bool mirror) : Shape()
{
    startTransform();
    mirrorInstance = mirror;
    master = resolveInstanceMaster(source);
    setIdentity(scaleMatrix);
    setIdentity(baseScaleMatrix);
    if (source) {
        copyModeBits(modeFlags, source->modeFlags, shadingBits);
        pivotPoint = source->pivotPoint;
        axisXPoint = source->axisXPoint;
        axisYPoint = source->axisYPoint;
        axisZPoint = source->axisZPoint;
        if (source->shapeKind() == 2) {
            const ShapeInstance* other = static_cast<const ShapeInstance*>(source);
            // Copied although a refresh follows: if the master's axes are singular now, the
            // refresh keeps this inverse instead of the identity.
            copyMatrix(masterAxesInverse, other->masterAxesInverse);
            copyMatrix(axesMatrix, other->axesMatrix);
            copyMatrix(scaleMatrix, other->scaleMatrix);
            // The base starts from the other's current scaling, not from its base, so the next
            // scaling builds on what is seen.
            copyMatrix(baseScaleMatrix, other->scaleMatrix);
        }
    }
    scaledFlag = isScaled();
    refreshTransform(true);
}

ShapeInstance::ShapeInstance(const ShapeInstance& other) : Shape(), InstanceSource(other)
{
    startTransform();
    master = other.master;
    pivotPoint = other.pivotPoint;
    axisXPoint = other.axisXPoint;
    axisYPoint = other.axisYPoint;
    axisZPoint = other.axisZPoint;
    for (int k = 0; k < 3; k++) {
        cachedMasterAxes[k] = other.cachedMasterAxes[k];
        cachedOwnAxes[k] = other.cachedOwnAxes[k];
    }
    copyMatrix(masterAxesInverse, other.masterAxesInverse);
    copyMatrix(axesMatrix, other.axesMatrix);
    copyMatrix(scaleMatrix, other.scaleMatrix);
    copyMatrix(baseScaleMatrix, other.scaleMatrix);
    scaledFlag = isScaled();
    // The cached axes came along with the matrices, so this recomputes only if an X or Y axis has
    // moved since the other instance's last refresh.
    refreshTransform(false);
}

ShapeInstance::~ShapeInstance() = default;

void ShapeInstance::recycle()
{
    // An instance lists no elements; this frees only the shape's own records.
    freeMeshAndLevels();
    shapeInstancePool.giveBack(this);
}

void ShapeInstance::setMaster(Shape* shape)
{
    // The matrices stay as they are; the next refreshTransform compares the new master's axes with
    // the cached ones.
    master = resolveInstanceMaster(shape);
    if (master)
        copyModeBits(modeFlags, master->modeFlags, shadingBits);
}

void ShapeInstance::setScaleMatrix(const float* m)
{
    copyMatrix(scaleMatrix, m);
    scaledFlag = isScaled();
}

bool ShapeInstance::isScaled() const
{
    // A scale by f along a unit axis u puts 1 + (f - 1)u² on the diagonal for each component of u:
    // factor 2 along (0.6, 0.8, 0) gives 1.36, 1.64 and 1. Off-diagonal elements are not looked
    // at.
    return !(scaleMatrix[0] == 1.0f) || !(scaleMatrix[5] == 1.0f) || !(scaleMatrix[10] == 1.0f);
}

bool ShapeInstance::isMirrored() const
{
    // The sign of the determinant, not of the diagonal: a -1 scale along a slanted axis
    // mirrors with no negative diagonal element.
    const float* m = scaleMatrix;
    // Expanded along the first row. A -1 scale along the diagonal between X and Y has 0, 0, 1 on
    // its diagonal and -1 in m[1] and m[4]; the middle term alone then gives -1.
    const double det = double(m[0]) * (double(m[5]) * m[10] - double(m[9]) * m[6]) -
                       double(m[4]) * (double(m[1]) * m[10] - double(m[9]) * m[2]) +
                       double(m[8]) * (double(m[1]) * m[6] - double(m[5]) * m[2]);
    return det < 0.0;
}

void ShapeInstance::refreshTransform(bool force)
{
    if (!master)
        return;
    if (!force && samePoint(cachedMasterAxes[0], master->axisX()) && samePoint(cachedMasterAxes[1], master->axisY()) &&
        samePoint(cachedOwnAxes[0], axisX()) && samePoint(cachedOwnAxes[1], axisY()))
        return;
    // The caches are filled before the inversion is tried, so singular master axes are not
    // inverted again on every draw, only once an axis moves or a refresh is forced.
    cachedMasterAxes[0] = master->axisX();
    cachedMasterAxes[1] = master->axisY();
    cachedMasterAxes[2] = master->axisZ();
    cachedOwnAxes[0] = axisX();
    cachedOwnAxes[1] = axisY();
    cachedOwnAxes[2] = axisZ();

    float masterAxes[16];
    setAxisColumns(masterAxes, master->axisX(), master->axisY(), master->axisZ());
    Matrix4D inverse(masterAxes);
    // Degenerate master axes keep the last inverse that existed, so points stay finite.
    if (inverse.invert())
        storeMatrix(masterAxesInverse, inverse);
    setAxisColumns(axesMatrix, axisX(), axisY(), axisZ());
}

void ShapeInstance::applyTransform() const
{
    // GL multiplies on the right, so the last call acts first on a vertex: the master's pivot goes
    // to the origin before any matrix applies, and the own pivot is added last.
    glTranslatef(pivotPoint.x, pivotPoint.y, pivotPoint.z);
    glMultMatrixf(axesMatrix);
    glMultMatrixf(scaleMatrix);
    glMultMatrixf(masterAxesInverse);
    if (master)
        glTranslatef(-master->pivotPoint.x, -master->pivotPoint.y, -master->pivotPoint.z);
}

namespace {

// Keeps the factor order of applyTransform, so computed points land where the drawn ones do.
Matrix4D instanceProduct(const float* axes, const float* scale, const float* masterInverse)
{
    Matrix4D product(axes);
    product.multiply(Matrix4D(scale));
    product.multiply(Matrix4D(masterInverse));
    return product;
}

} // namespace

Point3D ShapeInstance::worldPoint(const Point3D& masterPoint) const
{
    if (!master)
        return Point3D(0.0f, 0.0f, 0.0f);
    const Matrix4D product = instanceProduct(axesMatrix, scaleMatrix, masterAxesInverse);
    // With identity axes, scale 2 in X, master pivot (1, 0, 0) and own pivot (10, 0, 0), the point
    // (3, 0, 0) becomes 2, then 4, then 14 in X.
    return product.transformPoint(masterPoint - master->pivot()) + pivot();
}

Point3D ShapeInstance::worldDirection(const Point3D& direction) const
{
    // The scale takes part too: under scale 2 in X, (1, 1, 0) turns towards (2, 1, 0). That suits
    // directions lying in the shape; surface normals under uneven scale transform differently.
    const Matrix4D product = instanceProduct(axesMatrix, scaleMatrix, masterAxesInverse);
    return Point3D::normalized(product.transformPoint(direction));
}

void ShapeInstance::scaleWithBase(const float* base, const Point3D& axis, float factor)
{
    // The axis in the instance's local frame, where the scale matrix acts.
    float ownAxes[16];
    setAxisColumns(ownAxes, axisX(), axisY(), axisZ());
    Matrix4D toLocal(ownAxes);
    // Singular own axes have no local frame, so the world axis is used unchanged.
    if (!toLocal.invert())
        toLocal.setIdentity();
    const Point3D u = toLocal.transformPoint(Point3D::normalized(axis));
    Matrix4D k;
    k.setScaleAlongAxis(u, factor);
    Matrix4D result(base);
    result.multiply(k);
    storeMatrix(scaleMatrix, result);
    scaledFlag = true;
    refreshTransform(false);
}

void ShapeInstance::scaleAlongAxis(const Point3D& axis, float factor)
{
    // Factors 2 and then 3 along one axis give 3 times the base, not 6. The comparison is exact
    // and made before normalising, so (0, 0, 1) and (0, 0, 2) count as different axes.
    if (!samePoint(axis, lastScaleAxis)) {
        copyMatrix(baseScaleMatrix, scaleMatrix);
        lastScaleAxis = axis;
    }
    scaleWithBase(baseScaleMatrix, axis, factor);
}

void ShapeInstance::applyScaleAlongAxis(const Point3D& axis, float factor)
{
    // The copy keeps the base apart from scaleMatrix, which scaleWithBase overwrites. Here factors
    // 2 and then 3 along one axis do give 6.
    float current[16];
    copyMatrix(current, scaleMatrix);
    scaleWithBase(current, axis, factor);
}

bool ShapeInstance::subdivide() { return master ? master->subdivide() : false; }

void ShapeInstance::unsubdivide()
{
    if (master)
        master->unsubdivide();
}
