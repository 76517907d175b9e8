#pragma once
// Plane primitive (type code 4): a rectangle of two extents around a centre, turned by an
// in-plane angle in the frame of its normal, or given by the four points of its outline. In
// display mode 11 it is drawn by the object list's transparent pass through its patch mesh
// (100 x 100 points over the rectangle), which it rebuilds whenever its corners change.

#include <string>

#include "core/model/CQNLObject.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

class CObjPlane : public CQNLObject {
public:
    // Type 4, display mode 13, centre 0, normal (0, 0, 1), angle 0, extents 1 and 1, no outline,
    // empty patch mesh.
    explicit CObjPlane(int id);
    ~CObjPlane() override;

    void SetCenterPoint(float x, float y, float z);
    void GetCenterPoint(float& x, float& y, float& z) const;
    void SetNormal(float x, float y, float z);
    void GetNormal(float& x, float& y, float& z) const;
    void SetAngle(float angle);
    float GetAngle() const { return m_fAngle; }
    void SetExtents(float e1, float e2);
    void GetExtents(float& e1, float& e2) const;
    // The outline: exactly four points are the corners; any other number leaves the corners to
    // the centre, normal, angle and extents. Callers that change it call SetOutline.
    const CObjPtCloud& GetOutline() const { return m_Outline; }
    void SetOutline(const std::vector<CQNLPt>& points);

    // The four corners c1 .. c4 (three floats each): the outline's four points, or the
    // in-plane points (e1/2, e2/2), (-e1/2, e2/2), (-e1/2, -e2/2), (e1/2, -e2/2) turned by the
    // angle and placed at centre + x u + y v in the frame of the normal.
    void GetCorners(float* c1, float* c2, float* c3, float* c4) const;
    // Fills the patch mesh: 100 x 100 points over the corners (point 100 i + j = c1 + i / 99
    // (c4 - c1) + j / 99 (c2 - c1)) and 2 x 99 x 99 triangles, box computed.
    void BuildPatchMesh();
    // The patch mesh, built first when empty (the transparent pass draws it).
    CObjTriMesh* GetPatchMesh();

    // The pick ray against the two triangles of the corners.
    float PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                       float* hit) override;
    // Moves centre, normal, outline and patch mesh; the angle turns with the plane so that the
    // corners are the moved corners; extents stay.
    void Transform(const CQNLQTrafo& trafo) override;
    // A copy (with outline and patch mesh) in the source's group + ", copied".
    int Duplicate() override;
    // Display modes 13 (wireframe with stippled centre lines), 6 (shaded quad) and 11 (outline;
    // the surface comes from the transparent pass); no label.
    void Draw(int mode, int labelPass) override;
    // Centre, normal, both directions with their lengths and the surface area ("mm²").
    void GetInfo(std::string& text) override;
    // 40 + 12 n bytes: centre, normal, angle, extents, int32 n, n outline points. Read replaces
    // the outline and returns false (plane unchanged) for a short record or a count the file
    // cannot hold.
    bool Read(CFile& file) override;
    bool Write(CFile& file) override;
    // Box of the four corners.
    void CalcBoundingBox() override;

private:
    void DrawWire() const;
    // The corners changed: the patch mesh is made anew when next needed.
    void CornersChanged();

    float m_Centre[3] = {0, 0, 0};
    float m_Normal[3] = {0, 0, 1};
    float m_fAngle = 0.0f;
    float m_fExtent1 = 1.0f;
    float m_fExtent2 = 1.0f;
    CObjPtCloud m_Outline;
    CObjTriMesh m_PatchMesh;
};
