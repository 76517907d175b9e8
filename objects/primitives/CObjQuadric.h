#pragma once
// Quadric patch (type code 13): a rectangular patch of the height function
// h(x, y) = c0 x^2 + c1 x y + c2 y^2 + c3 x + c4 y over the plane through the centre with the
// normal, in the frame (u, v, w) of the normal; the patch covers -ex/2 <= x <= ex/2 and
// -ey/2 <= y <= ey/2. A local point (x, y, z) lies at centre + x u + y v + z w.

#include <string>

#include "core/model/CQNLObject.h"

class CQNLQTrafo;

class CObjQuadric : public CQNLObject {
public:
    // Type 13, display mode 6; all geometry zero until the producer sets it.
    explicit CObjQuadric(int id);
    ~CObjQuadric() override = default;

    void SetCenterPoint(const float* c);
    void GetCenterPoint(float* c) const;
    void SetNormal(const float* n);
    void GetNormal(float* n) const;
    void SetCoefficients(const float* c);
    void GetCoefficients(float* c) const;
    void SetExtents(float ex, float ey);
    void GetExtents(float& ex, float& ey) const;
    // The height function at local (x, y).
    float EvaluateHeight(float x, float y) const;

    // The pick ray against the patch: the distance from the ray origin to the nearer surface
    // hit when that hit lies inside the rectangle (border included), with the hit point;
    // element and position code -1; -1 otherwise. The tolerance is not used.
    float PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                       float* hit) override;
    // A copy with the same geometry and box in group "Copied"; 0, or -1 without a document.
    int Duplicate() override;
    // Pass 1: shaded patch for display mode 6, wireframe for 13; passes 2 and 7: wireframe
    // (pass 7 in the highlight colour). No label.
    void Draw(int mode, int labelPass) override;
    // Leaves the text as it is.
    void GetInfo(std::string& text) override;
    // 52 bytes of float32: centre, normal, c0 .. c4, extent x, extent y. Read returns false
    // (quadric unchanged) for a short record.
    bool Read(CFile& file) override;
    bool Write(CFile& file) override;
    // The box of 30 x 30 points of the patch.
    void CalcBoundingBox() override;

    // Squared distance from the point to the nearer intersection of the line through the
    // point along the direction with the surface (not clipped to the rectangle), with its
    // world position in foot when foot is not null; -1 when the line meets no surface point.
    float ProjectPoint(const float* point, const float* dir, float* foot);
    // The squared height residual (local z - h(local x, local y))^2 of the point.
    float DistanceToPoint(const float* point);

private:
    // The frame (u, v, w) of the normal; w = u x v (the unit normal, z for a zero normal).
    void Frame(float* u, float* v, float* w) const;
    // Local coordinates of a world point / components of a world direction.
    void ToLocal(const float* p, float* local) const;
    // Sample counts along x and y: 50 along the longer extent, the shorter in proportion
    // (at least 2).
    void SampleCounts(int& nx, int& ny) const;
    void DrawWireframe();
    void DrawShaded();

    float m_Centre[3] = {0, 0, 0};
    float m_Normal[3] = {0, 0, 0};
    float m_Coefficients[5] = {0, 0, 0, 0, 0};
    float m_Extents[2] = {0, 0};
};
