#pragma once
// Cylinder primitive (type code 3): base and top centre, radius and an optional list of
// angular sectors (pairs start, end in radians; angle a points along sin a u + cos a v in the
// frame of the axis), drawn as a GLU cylinder or as one quad strip per sector.

#include <string>
#include <vector>

#include "core/model/CQNLObject.h"

class CObjPtCloud;

class CObjCylinder : public CQNLObject {
public:
    // Type 3, display mode 13, zero geometry and no sectors until the producer sets them.
    explicit CObjCylinder(int id);
    ~CObjCylinder() override = default;

    void SetBaseCenter(float x, float y, float z);
    void GetBaseCenter(float& x, float& y, float& z) const;
    void SetTopCenter(float x, float y, float z);
    void GetTopCenter(float& x, float& y, float& z) const;
    void SetRadius(float radius) { m_fRadius = radius; }
    float GetRadius() const { return m_fRadius; }
    void SetSectors(std::vector<float> sectors) { m_Sectors = std::move(sectors); }
    const std::vector<float>& GetSectors() const { return m_Sectors; }

    // d = top - base, not normalised.
    void GetAxis(float& x, float& y, float& z) const;
    // d / |d|, or d itself when its length is exactly 0.
    void GetDirectionNonZero(float& x, float& y, float& z) const;
    // Copies both centres, radius, sectors and bounding box of the other cylinder.
    void CopyGeometry(const CObjCylinder* other);
    // Appends, for t = i 2 pi / count, the base-circle point and then the top-circle point
    // (normal 0, colour 0xC0C0C0, state 0), u and v of the frame of d.
    void MakeDisplayPoints(int count, CObjPtCloud* cloud) const;

    // The pick ray against the finite cylinder (no caps): the hit nearer to the origin and its
    // distance from the origin; -1 when none. The tolerance is not used.
    float PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                       float* hit) override;
    // Moves both centres; sector angles turn with the axis frame.
    void Transform(const CQNLQTrafo& trafo) override;
    int Duplicate() override;
    // Wireframe or shaded; the label at the base centre.
    void Draw(int mode, int labelPass) override;
    // "Radius: ", "Base center: ", "Top center: ", "Direction: ".
    void GetInfo(std::string& text) override;
    // 32 + 4 n bytes: top centre, base centre, radius, int32 n, n sector values. Read returns
    // false (cylinder unchanged) for a short record or a count the file cannot hold.
    bool Read(CFile& file) override;
    bool Write(CFile& file) override;
    // Box of 2 x 100 circle points.
    void CalcBoundingBox() override;

    // The angles of one sector's strip, in drawing order (start, 5-degree steps, end); empty
    // for values that are no numbers or a span too long to draw.
    static std::vector<float> SectorStripAngles(float alpha, float beta);

private:
    void DrawWire();
    void DrawShaded();
    // One quad strip per sector pair in the axis frame; with normals for the shaded form.
    void DrawSectorStrips(bool normals) const;
    void DrawAxisLine() const;

    float m_Base[3] = {0, 0, 0};
    float m_Top[3] = {0, 0, 0};
    float m_fRadius = 0.0f;
    std::vector<float> m_Sectors;
};
