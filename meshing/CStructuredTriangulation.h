#pragma once
// The slice meshing of a stump: neighbouring radial slices (each an ordered point list, index 0
// next to the cap) are joined by triangle strips from the preparation-line point of each slice
// down to index 0, and the cap end is closed by one triangle per slice pair around a cap point
// on the axis. The result is a triangulated cloud whose open border is the preparation line.
// After the preparation-line index of a slice moved, MovePLPoint rebuilds only the strips next
// to it.
//
// Strip rule: from (e, f) = (index on A, index on B) the next triangle steps down on A or on B,
// choosing the candidate triangle whose longest side is shorter (ties step on B); no side takes
// more than 4 steps in a row while the other can still move; at index 0 the other side is
// forced. A strip from pA and pB therefore has pA + pB triangles plus its cap triangle.
//
// The topology point of every slice point (null until a triangle first uses it) is kept beside
// the slices; the triangles and topology points belong to the triangulated cloud.

#include <memory>
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPointCloud.h"

class CObjTriangCloud;
class CQNLObject;
class CSTLDuplexPoint;
class CSTLDuplexTriangle;

class CStructuredTriangulation : public CQNLBase {
public:
    CStructuredTriangulation() = default;
    ~CStructuredTriangulation() override = default;

    // The framework command "Mesh Slices (Vusk)" on exactly one selected indexed point cloud:
    // the slice count asked, the line found on the slices, the slices meshed into a "Meshed"
    // triangulated cloud and the move-point tool opened on it, which then owns this object.
    // The command's owner passes ownership in; it is dropped when no tool opens.
    static void MeshSlicesCommand(std::unique_ptr<CStructuredTriangulation> self,
                                  const std::vector<CQNLObject*>& selection);

    // All strips and the cap for the slices with the indices (one per slice, each within its
    // slice): 0, or -1 (fewer than 2 slices, an index out of range, an empty slice).
    int BuildAll(CObjTriangCloud* cloud, const std::vector<int>& indices);
    // Rebuilds the strips of every slice pair of which an index differs from the one it was
    // meshed with, and records the indices: 0, or -1 for indices that do not fit the slices
    // (nothing changed then).
    virtual int MovePLPoint(CObjTriangCloud* cloud, const std::vector<int>& indices);

    // ---- Steps ------------------------------------------------------------------------------
    // The cap position: the mean of the first points of the slices that have points, projected
    // onto the axis.
    void CalcCapPoint();
    // The strip from (startA, startB) down to (0, 0) between slices a and b, and its cap
    // triangle.
    void BuildStrip(CObjTriangCloud* cloud, int a, int b, int startA, int startB, CSTLDuplexPoint* cap);
    CSTLDuplexTriangle* AddTriangle(CObjTriangCloud* cloud, CSTLDuplexPoint* p0, CSTLDuplexPoint* p1,
                                    CSTLDuplexPoint* p2);
    // Flags -1 and unlinks every triangle joining slices i and k (their cap triangle included).
    void RemoveStrip(int i, int k);
    bool TriangleConnectsSlices(const CSTLDuplexTriangle* triangle, int i, int k) const;
    // The topology point of point k of slice s, created in the cloud when missing.
    CSTLDuplexPoint* TopologyPoint(CObjTriangCloud* cloud, int s, int k);
    // True when the indices fit the slices (one per slice, each a point of it).
    bool IndicesFit(const std::vector<int>& indices) const;

    // The slices around the stump in order; per slice the index of its preparation-line point
    // as set (m_PLIndices) and as meshed (m_MeshedPLIndices).
    std::vector<std::unique_ptr<CObjPointCloud>> m_Slices;
    std::vector<int> m_PLIndices;
    std::vector<int> m_MeshedPLIndices;
    // Per slice and point its topology point, or null.
    std::vector<std::vector<CSTLDuplexPoint*>> m_Topology;
    CSTLDuplexPoint* m_pCapPoint = nullptr;
    float m_vAxisPoint[3] = {0, 0, 0};
    float m_vAxisDir[3] = {0, 0, 1};
    float m_vCapPos[3] = {0, 0, 0};
    float m_fAvgPointDist = 0.0f;
};
