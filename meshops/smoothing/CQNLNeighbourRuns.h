#pragma once
// Neighbour runs of the cloud and mesh smoothers: for every point the indices of its
// neighbours, stored one after the other in one list with a start per point. They are built
// once per call (radius queries on the start positions, or the mesh one-rings) and read by
// every pass, so a pass makes no grid query. The builders run on several threads for large
// inputs; a point's run holds the same indices in the same order on any thread count.

#include <cstddef>
#include <functional>
#include <vector>

struct CQNLPt;
class CObjPtCloud;
class CObjTriMesh;

class CQNLNeighbourRuns {
public:
    // Run i: every point of the cloud within the radius of point i whose normal . n_i is at
    // least minDot (-1 or less takes every point), the point itself included, in the grid's
    // visiting order. The cloud's grid must exist.
    void BuildInRadius(const CObjPtCloud& cloud, float radius, float minDot);
    // Run i: the one-ring of vertex i (the vertex itself not included). The mesh's edge list
    // must exist.
    void BuildOneRings(const CObjTriMesh& mesh);
    // Run i: the indices collect(i, out) appends (out arrives empty). With parallel, collect
    // runs on several threads at once and must only read shared data.
    void Build(size_t count, const std::function<void(size_t, std::vector<int>&)>& collect, bool parallel = true);

    size_t Size() const { return m_Start.empty() ? 0 : m_Start.size() - 1; }
    int Begin(size_t i) const { return m_Start[i]; }
    int End(size_t i) const { return m_Start[i + 1]; }
    int Count(size_t i) const { return m_Start[i + 1] - m_Start[i]; }
    const int* Run(size_t i) const { return m_Index.data() + m_Start[i]; }

    // Mean over run i of the triples in values (3 floats per point) into out; false (out not
    // written) for an empty run. With skip >= 0 that index is left out of the run.
    bool Mean(size_t i, const float* values, float* out, int skip = -1) const;
    // Component-wise median of run i: each coordinate's values sorted, the one at count / 2.
    // scratch is the caller's (one per thread). False (out not written) for an empty run.
    bool Median(size_t i, const float* values, float* out, std::vector<float>& scratch) const;

private:
    std::vector<int> m_Start;
    std::vector<int> m_Index;
};

// Positions of the points (3 floats each) into a flat list, and back.
void QnlGatherPositions(const std::vector<CQNLPt>& points, std::vector<float>& xyz);
void QnlScatterPositions(const std::vector<float>& xyz, std::vector<CQNLPt>& points);
