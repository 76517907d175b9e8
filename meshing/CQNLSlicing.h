#pragma once
// Cross sections of point clouds and meshes along a direction: a stack of parallel planes,
// plane k through P + k s D (P the reference point, D the unit direction, s the slice distance,
// k any integer, negative below P), and per plane the sections of every object.
//
// A cloud's section of plane k is taken from its points within the neighbourhood distance h of
// the plane (the crossings interpolated); a mesh's sections are the contours of the plane with
// the triangles that touch it. Every section is a new CObjPtCloud, colour index 15, whose scan
// id names its source object (its position in the object list). The slicing object owns the
// sections; the slice analysis window shows them one plane at a time.

#include <memory>
#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLSlicing : public CQNLBase {
public:
    // The most planes one slicing may cut; a slice distance that needs more is refused.
    static constexpr int kMaxSlices = 10000;

    // The points (cloud) or triangles (mesh) of one object sorted into the planes that they touch.
    class CSliceArray : public CQNLBase {
    public:
        // One plane of the table: its index k, where its elements start in the element list and
        // how many there are.
        struct Entry {
            int m_nSlice;
            int m_nOffset;
            int m_nCount;
        };

        // A point lies in slice k when its signed distance u from the plane (P, D) satisfies
        // |u - k s| < h; it may lie in several slices or in none.
        void BuildFromCloud(CObjPtCloud* cloud, const float* P, const float* D, float s, float h);
        // A triangle lies in slice k when a vertex is within 0.001 x the average edge length of
        // plane k or plane k separates two of its vertices.
        void BuildFromMesh(CObjTriMesh* mesh, const float* P, const float* D, float s);
        // The triangles of table entry `position`, with the vertices they use, into the working
        // mesh (edges and box built). Nothing but clearing when the source is no mesh.
        void ExtractSliceMesh(int position, CObjTriMesh* work) const;

        // One entry for every slice index from the smallest to the largest recorded one.
        const std::vector<Entry>& Table() const { return m_Table; }
        // The elements of all slices one after another, ascending within a slice.
        const std::vector<int>& Elements() const { return m_Elements; }

    private:
        // Builds table and element list from (slice, element) records in element order.
        void BuildTable(const std::vector<std::pair<int, int>>& records);

        CQNLObject* m_pSource = nullptr;
        std::vector<Entry> m_Table;
        std::vector<int> m_Elements;
    };

    CQNLSlicing() = default;
    ~CQNLSlicing() override;
    CQNLSlicing(const CQNLSlicing&) = delete;
    CQNLSlicing& operator=(const CQNLSlicing&) = delete;

    // The slice distance offered for an extent: extent / 120, or 0.1 for an extent up to 1e-6.
    static float DefaultSliceDistance(float extent);
    // The number of planes the slice distance cuts over the extent [minimum, maximum] (measured
    // from P), before empty planes at the ends are trimmed; -1 for a distance that is not a
    // positive number.
    static long long PlaneCount(float minimum, float maximum, float s);

    // The extent of the objects' combined bounding box along D, measured from P. Returns 0.
    int CalcExtentAlongDirection(const std::vector<CQNLObject*>& objects, const float* P, const float* D,
                                 float& minimum, float& maximum) const;
    // Cuts the objects (clouds and meshes; others add nothing) with the planes over their extent,
    // neighbourhood distance of a cloud = its average point distance x factor. The planes without
    // sections at both ends are dropped. count: the planes kept; planeSlice: the list position of
    // the plane through P (clamped into the list). 0, or -1 (list empty) when the slice distance
    // is not positive or needs more than kMaxSlices planes.
    int CalcCrossSections(const std::vector<CQNLObject*>& objects, const float* P, const float* D, float s, float factor,
                          int& count, int& planeSlice);

    int GetSliceCount() const { return static_cast<int>(m_Slices.size()); }
    // The sections of list entry i (all objects), owned by the slicing object.
    const std::vector<std::unique_ptr<CObjPtCloud>>& GetSlice(int i) const { return m_Slices[static_cast<size_t>(i)]; }

private:
    // The contours of the plane (Q, D) through the working mesh, as sections of object j.
    void CrossSectionsOfMesh(CObjTriMesh* work, const float* Q, const float* D, int j,
                             std::vector<std::unique_ptr<CObjPtCloud>>& out);
    // Drops the entries without sections at both ends; first moves with the list.
    void TrimSlices(int& first);

    std::vector<std::vector<std::unique_ptr<CObjPtCloud>>> m_Slices;
    CSliceArray m_Array;
};
