#pragma once
// The point-list object (type code 1): an ordered list of points held by value. It serves as an
// unstructured point cloud (display mode 3) and as a polyline or curve (display mode 5, closed
// with the "Line closed" display flag); every drawn line, border and control curve of the
// casting tools is one. Besides the object operations it offers the cloud services: the cached
// average point distance, nearest-point search, a lazily built neighbour grid, local plane fits
// and normals, projection onto the cloud's surface and ray intersection.

#include <memory>
#include <string>
#include <vector>

#include "core/model/CQNLObject.h"
#include "core/model/CQNLPt.h"

class CFile;
class CQNLCloudGrid;
// Deletes the neighbour grid where its type is known (geometry/grids/CObjPtCloud_Grid.cpp).
struct CQNLCloudGridDeleter {
    void operator()(CQNLCloudGrid* grid) const;
};
class CQNLQTrafo;

class CObjPtCloud : public CQNLObject {
public:
    // Display flags this class reads.
    enum Flags : unsigned char {
        kFlagPointNumbers = 1, // draw point numbers
        kFlagLineClosed = 2,   // the last point joins the first
        kFlag3D = 4,           // points as spheres, lines as tubes
        kFlagNormals = 8,      // draw normals
    };
    // Point states used by the surface projection.
    enum { kStateNormalPending = 7, kStateNormalDone = 8 };

    // Type code 1, display mode 3, no average distance (-1), no grid, no normals.
    CObjPtCloud();
    // An exact clone: points, average distance, has-normals flag and every base attribute
    // including the id. The grid, the neighbour list and the plane fitter are not copied.
    CObjPtCloud(const CObjPtCloud& other);
    // Clears this list, then takes the other's points, average distance, has-normals flag and
    // what CopyAttributes copies; id, name, group, colour and display mode stay.
    CObjPtCloud& operator=(const CObjPtCloud& other);
    ~CObjPtCloud() override;

    // Object operations.
    // Nearest point within the squared tolerance of the ray (see the pick rule in the source):
    // its index, triangle index -1 and its position; the distance along the ray, or -1.
    float PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                       float* hit) override;
    // Mean of the positions (summed relative to the stored box's centre); (0, 0, 0) when empty.
    int CalcCenter() override;
    // Flat shading (6) needs normals; without them the call is ignored.
    void SetDisplayMode(int mode) override;
    // Positions become R p + t, normals R n; box, centre, distance and grid stay as they were.
    void Transform(const CQNLQTrafo& trafo) override;
    // Adds a copy beside this object in group "Copied"; 0, or -1 without a document.
    int Duplicate() override;
    void Draw(int mode, int labelPass) override;
    // "Points: %d\nAverage Pointdistance: %f\n" (the distance computed first when unknown).
    void GetInfo(std::string& text) override;
    // Reads a point count, the points and the average distance, appending to the points held;
    // the trailing has-normals byte is left to the container. False (nothing appended) when
    // the count is negative or the file is shorter than the record.
    bool Read(CFile& file) override;
    // Writes count, points (position, normal, state), average distance and has-normals byte;
    // false when the file refused the bytes.
    bool Write(CFile& file) override;
    // Box of the positions; (0, 0, 0, 0, 0, 0), widened by the base, for an empty list.
    void CalcBoundingBox() override;
    // The oldest record: count and 24-byte points (position, normal); false when short.
    bool ReadOld(CFile& file);

    // Point list services.
    int GetNumPoints() const { return static_cast<int>(m_Points.size()); }
    // Appends a copy; no cache is touched.
    void AddPoint(const CQNLPt& point) { m_Points.push_back(point); }
    // Removes all points, deletes the grid, forgets centre and average distance.
    void Clear();
    // Appends the other's points (when it has any), then forgets centre, distance and grid.
    void Append(const CObjPtCloud* other);
    // Reverses the point order and deletes the grid.
    void ReverseOrder();
    // The cached average point distance, computed first when unknown.
    float GetAvgPointDistance();
    // Computes and caches the average point distance (-1 below two points).
    void CalcAvgPointDistance();
    // Nearest point by brute force (the first of equal distances); null when empty.
    CQNLPt* FindNearestPoint(float x, float y, float z);
    // Picking of the list as a polyline: the segment index, -1 and the picked point; the
    // distance of the point from the origin, or -1.
    float PickPolylineDistance(const float* origin, const float* dir, float tol2, int& segment,
                               int& second, float* hit);

    // Neighbour grid (built over the stored bounding box: keep the box current first).
    void BuildGrid(float cubeSize);
    // Builds the grid when absent or when its cube size differs by more than 0.001.
    void UpdateGrid(float cubeSize);
    void DeleteGrid();
    CQNLCloudGrid* GetGrid() const { return m_pGrid.get(); }
    // UpdateGrid, then the point nearest to the centre of every occupied cube.
    void GetGridRepresentatives(float cubeSize, std::vector<CQNLPt*>& out);

    // Surface services; each needs the grid (UpdateGrid first).
    // Normal of the least-squares plane through the points within the radius of the position;
    // the fit's result, or -1 with fewer than 5 points.
    int CalcNormalAtPosition(const float* position, float radius, float* normal);
    int CalcNormalAtPoint(int index, float radius, float* normal);
    // Foot of the position on the tangent plane of the nearest point Q within the search
    // radius, pulled back onto the sphere of squared radius limit2 around Q; 0, or -1.
    int ProjectOntoSurface(const float* position, float searchRadius, float normalRadius, float limit2,
                           float* foot, float& distance);
    // The unmoved foot; 0 when it lies within the limit of Q, else -1.
    int IsNearSurface(const float* position, float searchRadius, float normalRadius, float limit2,
                      float* foot);
    // Hit of the line through point along dir with the cloud's local tangent plane near the
    // line; true when the hit lies within 2 x neighbourRadius of the supporting point.
    bool IntersectRay(const float* point, const float* dir, float lineRadius, float neighbourRadius,
                      float* hit);

    // Drawing routines (in the current OpenGL context).
    void DrawPoints(int kind);
    void DrawPointSpheres(int step, float factor);
    void DrawPolyline();
    void DrawTube();
    void DrawCylinder(const float* from, const float* to, float radius);
    void DrawSplats();
    void DrawNormals();
    void DrawPointNumbers();

    std::vector<CQNLPt> m_Points;
    float m_fAvgPointDistance = -1.0f;
    // Scratch result list of the radius queries (reserved for 1000, emptied, never freed).
    std::vector<CQNLPt*> m_NbList;
    std::unique_ptr<CQNLCloudGrid, CQNLCloudGridDeleter> m_pGrid;
    bool m_bHasNormals = false;

private:
    // Nearest grid point and its (possibly newly computed) normal for the projections.
    CQNLPt* FindSurfacePoint(const float* position, float searchRadius, float normalRadius);
};
