#pragma once
// Sphere primitive (type code 7): centre and radius, drawn as a GLU sphere.

#include <string>

#include "core/model/CQNLObject.h"

class CObjSphere : public CQNLObject {
public:
    // Type 7, display mode 13, radius 0 at the origin until the producer sets them.
    explicit CObjSphere(int id);
    ~CObjSphere() override = default;

    void SetRadius(float radius) { m_fRadius = radius; }
    float GetRadius() const { return m_fRadius; }
    void SetCenterPoint(float x, float y, float z);
    void GetCenterPoint(float& x, float& y, float& z) const;

    // The pick ray against the sphere: the hit nearer to the origin along the line and its
    // distance from the origin; -1 (hit untouched) when the line misses.
    float PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                       float* hit) override;
    // Moves the centre.
    void Transform(const CQNLQTrafo& trafo) override;
    // A copy in the source's group + ", copied"; 0, or -1 without a document.
    int Duplicate() override;
    // Wireframe (24 x 24) or shaded (48 x 48) GLU sphere; label at the centre.
    void Draw(int mode, int labelPass) override;
    // "Radius: %8.3f \n" and "Center: ...".
    void GetInfo(std::string& text) override;
    // 16 bytes: centre, radius. Read returns false (sphere unchanged) for a short record.
    bool Read(CFile& file) override;
    bool Write(CFile& file) override;
    // Centre plus and minus the radius on each axis.
    void CalcBoundingBox() override;

private:
    void DrawSphere(int style, int slices);

    float m_fRadius = 0.0f;
    float m_Centre[3] = {0, 0, 0};
};
