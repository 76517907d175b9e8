#pragma once
// Signed curvatures at the vertices of a triangle mesh (millimetres):
// - normal variation: how fast the vertex normals change over the one-ring or a radius,
//   positive where the vertex lies on its normal's side of the neighbours' plane (a bump of an
//   outward-oriented mesh), negative in a hollow;
// - section curvature: the mesh is cut by planes through the vertex normal at evenly spaced
//   angles; each section's profile z = A y^3 + B y^2 gives -2 B, clipped to -50 .. 50.
// Failures of the section curvature are counted by kind in the five public counters.

#include <vector>

#include "analysis/CSliceCurvature.h"
#include "core/model/CQNLBase.h"

class CObjTriMesh;
class CObjPtCloud;
class CQNLObject;
struct CQNLPt;

class CQNLCurvatures : public CQNLBase {
public:
    CQNLCurvatures() = default;
    ~CQNLCurvatures() override = default;

    // One normal-variation value per vertex into result (0 where a vertex has fewer than 3
    // neighbours at non-zero distance). A limit above 0 caps the magnitude; a radius below 0
    // takes the one-ring, otherwise every vertex within the radius. Runs in parallel with the
    // serial result. 0, or -1 for a mesh without triangles (result all 0).
    int CalcMeshCurvatures(CObjTriMesh* mesh, std::vector<float>& result, float limit, float radius);

    // Section curvature record of every vertex (m sections of length L); logs the invalid
    // count and the five error counters. 0, or -1 when the mesh has no triangles or no vertex
    // got a valid record.
    int CalcSliceCurvatures(CObjTriMesh* mesh, int sections, float length, std::vector<CSliceCurvature>& result);

    // Section curvature of one vertex: record, number of valid sections and, when asked, the
    // profile (local coordinates) and frame (row by row, columns P, D, n) of the section of the
    // highest positive value (mean >= 0) or of the lowest non-positive one, and the start point.
    // 0, or -1 (no start point, no valid section, or no kept profile of the mean's sign).
    int CalcVertexSliceCurvature(CObjTriMesh* mesh, int vertex, int sections, float length, CSliceCurvature& record,
                                 int& validSections, CObjPtCloud* profile = nullptr, float* frame = nullptr,
                                 float* start = nullptr);

    // The start point of the sections (just inside the vertex's first triangle) and that
    // triangle's index. 0, or -1 for a vertex no triangle uses.
    int GetSliceStart(CObjTriMesh* mesh, int vertex, float* start, int& triangle);
    // The section of the mesh by the plane (point s, normal P) through the start triangle,
    // walked both ways up to the squared distance maxDist2 from s or the border. 0 or -1.
    int CalcSlice(CObjTriMesh* mesh, int triangle, const float* s, const float* P, std::vector<CQNLPt>& polyline,
                  float maxDist2) const;
    // Polyline resampled at the spacing (last point kept).
    void ResamplePolyline(const std::vector<CQNLPt>& polyline, std::vector<CQNLPt>& out, float spacing) const;
    // -2 B of the least-squares z = A y^3 + B y^2 through the profile, clipped to -50 .. 50.
    // 0, or -1 for fewer than 2 points or a singular system.
    int CalcProfileCurvature(const std::vector<CQNLPt>& profile, float& curvature) const;

    // Feature points: 5 % of the vertex count as random samples, kept where a 4-section
    // curvature (length 0.8) exceeds the convex threshold (highest positive section) or falls
    // below the concave one (lowest non-positive section), thinned to the spacing, then each
    // moved onto the corner of its sharpest 72-section profile. Appends the points (convex ones
    // with state 1 first, then concave ones with state 0) to result and, per point, the cross
    // and line directions (3 floats each) and the mean curvature. 0, or -1 (nothing done) for
    // a mesh without triangles.
    int CalcFeaturePoints(CObjTriMesh* mesh, float spacing, float convexThreshold, float concaveThreshold,
                          CObjPtCloud* result, std::vector<float>& crossDirections, std::vector<float>& lineDirections,
                          std::vector<float>& curvatures);
    // vertex count x factor random samples of the mesh, each with the index of the nearest
    // corner of its triangle as state (triangle flags are left set to their indices).
    void SampleMesh(CObjTriMesh* mesh, CObjPtCloud* samples, float factor);
    // Moves point onto the corner of the sharpest section profile of the vertex (normal along
    // the corner's bisector), then down along the normal onto the mesh (its search grid must
    // exist). 0, or -1 (no profile, or no surface within length / 2).
    int PreciseFeaturePoint(CObjTriMesh* mesh, CQNLPt& point, int vertex, int sections, float length,
                            float* crossDirection, float* lineDirection, float& curvature);
    // Vertex heights: (z - lowest z) x scale / height range, 0 for all of a flat mesh. 0, or -1
    // without vertices.
    int CalcHeightValues(CObjTriMesh* mesh, std::vector<float>& values, float scale);

    // The framework commands "Curvature Plot" (commands/): 33314 shows the section curvatures
    // of the first selected mesh in the curvature dialog, 32989 its vertex heights in the value
    // display. A first object that is not a triangle mesh does nothing.
    void CurvaturePlotCommand(const std::vector<CQNLObject*>& selection);
    void CurvaturePlotObjectCommand(const std::vector<CQNLObject*>& selection);

    int InitError = 0;
    int SliceError = 0;
    int Len1Error = 0;
    int Len2Error = 0;
    int CalcError = 0;

private:
    struct Errors {
        int init = 0, slice = 0, len1 = 0, len2 = 0, calc = 0;
    };
    // The work of CalcVertexSliceCurvature counting into errors (so parallel callers count
    // per thread).
    int VertexSlices(CObjTriMesh* mesh, int vertex, int sections, float length, CSliceCurvature& record,
                     int& validSections, Errors& errors, std::vector<CQNLPt>* profile, float* frame,
                     float* start) const;
    int SliceStart(CObjTriMesh* mesh, int vertex, float* start, int& triangle) const;
    // One step of the walk: code 0 with the new crossing point, 1 at the end, -1 on failure.
    int NextSliceTriangle(const CObjTriMesh* mesh, int& triangle, int& a, int& b, float& da, float& db, float* q,
                          const float* s, const float* P, float maxDist2, int& steps) const;
};
