/*
 * Answers the hole-filling calls with fixed results and reads no mesh: the searches, fills and
 * builds return -1, and the boundary and patch getters return null.
 */
#include "meshops/CQNLFillHole2.h"

CQNLFillHole2::CQNLFillHole2() = default;
CQNLFillHole2::~CQNLFillHole2() { ClearHoles(); }

int CQNLFillHole2::FindHoles(CObjTriMesh*) { return -1; }
int CQNLFillHole2::FillHole(int, int, int) { return -1; }
int CQNLFillHole2::FillAllHoles(CObjTriMesh*, CObjTriMesh*, float) { return -1; }
void CQNLFillHole2::FillHolesUpToSize(float, int& considered, int& filled, std::vector<int>&, int)
{
    // Both counters are set even though nothing is filled, so a caller can read them without
    // initialising them; the vector is left as it was.
    considered = 0;
    filled = 0;
}
void CQNLFillHole2::MergeAllPatches() {}
CObjPtCloud* CQNLFillHole2::GetHoleBoundary(int) { return nullptr; }
CObjTriMesh* CQNLFillHole2::GetHolePatch(int) { return nullptr; }
void CQNLFillHole2::ClearHoles() { m_Holes.clear(); }
int CQNLFillHole2::BuildCurrentPatch() { return -1; }
int CQNLFillHole2::BuildElementPatch(int) { return -1; }
void CQNLFillHole2::AppendPatch(CObjTriMesh*) {}
int CQNLFillHole2::RemoveDegeneratedTriangles(CObjTriMesh*) { return 0; }
int CQNLFillHole2::TriangulateBestWeight() { return -1; }
void CQNLFillHole2::TriangleWeight(int, int, int, float& dihedral, float& area) { dihedral = area = 0; }
void CQNLFillHole2::BuildTriangles(int, int) {}
bool CQNLFillHole2::IsFlatBorder() { return false; }
int CQNLFillHole2::SmoothInnerVertices() { return -1; }
int CQNLFillHole2::FairInnerVertices() { return -1; }
// The float output is not written, so its contents stay those of the caller.
void CQNLFillHole2::NeighbourAverage(const CQNLPt&, const std::vector<CQNLPt*>&, float*) {}
