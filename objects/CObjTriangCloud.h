#pragma once
// The triangulated cloud (type code 15): the older mesh form of the framework, whose triangles
// and points are separate heap records linked both ways ("duplex"): every triangle points to
// its three corners and every point lists the triangles that use it. Points can therefore be
// merged, moved to another cloud and deleted without renumbering; positions are computed only
// when needed (record writing and picking write them into the point flags).
//
// Ownership: with "owns elements" the destructor deletes the records; a caller that handed the
// triangles and the kept points to another cloud clears "full ownership", and the destructor
// then deletes only the points whose flag is -1.
//
// Sources by topic: CObjTriangCloud.cpp (records, topology, measures), CObjTriangCloud_Record.cpp
// (object record), CObjTriangCloud_Draw.cpp (drawing and picking); AssignFromTesk is defined in
// meshing/tesk/CObjTriangCloud_Tesk.cpp beside the meshing library it reads.

#include <string>
#include <vector>

#include "core/model/CQNLObject.h"

class CFile;
class CSTLDuplexPoint;
class CSTLDuplexTriangle;
class CTesk_TriangCloud;

class CObjTriangCloud : public CQNLObject {
public:
    // Type code 15; display mode 4 (wireframe) when the application's triangulated-cloud view
    // flag is set, else 6 (flat shaded); full ownership, minimum side length -1, no records.
    CObjTriangCloud(int id, bool ownsElements);
    ~CObjTriangCloud() override;

    // Object operations.
    // The hit of the whole line through origin along dir (points behind the origin count) that
    // lies nearest the origin: the position of the hit triangle's nearest corner as element,
    // the triangle's index as second, the hit point; the distance, or -1. The tolerance is not
    // used; a triangle whose stored normal is zero is never hit. Every point's flag becomes
    // its position.
    float PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                       float* hit) override;
    void Draw(int mode, int labelPass) override;
    // "Points: %d\nTriangles: %d\n".
    void GetInfo(std::string& text) override;
    // Reads the record (point count, positions, triangle count, corner indices and normals)
    // and appends its records. All or nothing: false, with the cloud unchanged, when a count is
    // negative, the file is shorter than the counts say or an index names no point of the
    // record.
    bool Read(CFile& file) override;
    // Writes the record; every point's flag becomes its position. False when the file refused
    // the bytes.
    bool Write(CFile& file) override;
    // Box of the point positions; (0, 0, 0, 0, 0, 0), widened by the base, without points.
    void CalcBoundingBox() override;

    int GetNumTriangles() const { return static_cast<int>(m_Triangles.size()); }
    int GetNumVertices() const { return static_cast<int>(m_Points.size()); }
    CSTLDuplexTriangle* GetTriangle(int i) const { return m_Triangles[i]; }
    CSTLDuplexPoint* GetPoint(int i) const { return m_Points[i]; }
    std::vector<CSTLDuplexTriangle*>& GetTriangles() { return m_Triangles; }
    std::vector<CSTLDuplexPoint*>& GetPoints() { return m_Points; }
    void Reserve(int triangles, int points);
    // Append a record; the caller sets up the links.
    void AddTriangle(CSTLDuplexTriangle* triangle) { m_Triangles.push_back(triangle); }
    void AddPoint(CSTLDuplexPoint* point) { m_Points.push_back(point); }
    // Creates a point (flag 1, no triangles) at the position and appends it.
    CSTLDuplexPoint* AddNewPoint(float x, float y, float z);
    // Delete every record whose flag equals the value and keep the others in order. The links
    // of the other side are the caller's to remove.
    void DeleteTrianglesWithFlag(int value);
    void DeletePointsWithFlag(int value);
    // Fills an empty destination with a copy of the same structure, records in the same order;
    // each source triangle's flag becomes its position, the copied records carry flag 1.
    void CopyTo(CObjTriangCloud* destination);
    // Fills this (empty) cloud from a meshing-library triangle cloud the way CopyTo fills its
    // destination: the resolution becomes the minimum side length, records keep their order,
    // each library triangle's index field becomes its position, the copies carry flag 1.
    void AssignFromTesk(CTesk_TriangCloud& source);
    // Average nearest-neighbour distance of the point positions (as the indexed point cloud
    // computes it); -1 below two points.
    float CalcAvgPointDistance();
    // Sets the minimum side length to the shortest triangle edge, -1 without triangles.
    void CalcMinSideLength();
    float GetMinSideLength() const { return m_fMinSideLength; }
    // Stores the value, but at least 0.0001.
    void SetMinSideLength(float length);

    // Ownership bytes (see the file comment).
    unsigned char m_bFullOwnership = 1;
    unsigned char m_bOwnsElements = 1;

    // Drawing routines (in the current OpenGL context); step 10 draws every tenth point.
    void DrawPoints(int step);
    void DrawWireframe();
    void DrawFlat();

private:
    // Writes every point's position into its flag.
    void NumberPoints();

    std::vector<CSTLDuplexTriangle*> m_Triangles;
    std::vector<CSTLDuplexPoint*> m_Points;
    float m_fMinSideLength = -1.0f;
};
