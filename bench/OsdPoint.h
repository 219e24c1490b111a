#pragma once
// A point OpenSubdiv's primvar refiner interpolates, for the benchmarks that compare with it.

struct OsdPoint {
    float x, y, z;
    void Clear(void* = nullptr) { x = y = z = 0.0f; }
    void AddWithWeight(const OsdPoint& p, float w)
    {
        x += w * p.x;
        y += w * p.y;
        z += w * p.z;
    }
};
