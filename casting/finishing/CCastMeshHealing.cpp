#include "casting/finishing/CCastMeshHealing.h"

#include <algorithm>
#include <cstring>
#include <numbers>

#include "casting/finishing/CCastMeshChecks.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/fillhole/CQNLFillHole.h"
#include "meshops/repair/CQNLRepairMesh.h"
#include "objects/CObjTriMesh.h"

namespace {
// Needles are edges shorter than this ratio times another edge of their triangle; caps and
// fold-overs are angles of 150 degrees or more.
constexpr float kNeedleRatio = 0.3f;
constexpr float kSpikeAngle = static_cast<float>(5.0 * std::numbers::pi / 6.0);
// The code of the repair and of the hole filling for a step stopped with ESC.
constexpr int kCancelled = -2;
} // namespace

bool CCastMeshHealing::HealMesh(CObjTriMesh* mesh, int removeSpikes, int fullRepair, int minPartSize)
{
    if (!mesh)
        return true;
    CQNLMonitor* monitor = CQNLMonitor::GetInstance();
    const int timer = monitor->StartTimer();
    m_Clean.Clear();
    const bool healed = [&] {
        CQNLMonitorSilence silence;
        CQNLMeshFunc meshFunc;
        if (removeSpikes == 1) {
            meshFunc.RemoveDegenerateTriangles(mesh, kNeedleRatio, kSpikeAngle, mesh);
            meshFunc.CorrectFoldOvers(mesh, kSpikeAngle, mesh);
        }
        if (fullRepair != 0) {
            if (!RemoveSelfIntersections(mesh, minPartSize))
                return false;
            meshFunc.RemoveMultiEdges(mesh, mesh);
            meshFunc.RemoveSmallParts(mesh, mesh, minPartSize);
            if (!FillHolePass(mesh))
                return false;
            // The patches may cut through the surface around them.
            if (!RemoveSelfIntersections(mesh, minPartSize))
                return false;
        }
        return FillHolePass(mesh);
    }();
    monitor->LogElapsed(timer, "Healing");
    return healed;
}

bool CCastMeshHealing::HealUntilClean(CObjTriMesh* mesh, int minPartSize)
{
    if (CheckCastingMesh(mesh).Passes())
        return true;
    return HealMesh(mesh, 0, 1, minPartSize) && CheckCastingMesh(mesh, m_Clean.Matches(mesh)).Passes();
}

bool CCastMeshHealing::RemoveSelfIntersections(CObjTriMesh* mesh, int minPartSize)
{
    if (m_Clean.Matches(mesh))
        return true;
    CQNLRepairMesh repair;
    if (repair.RemoveSelfIntersections(mesh, mesh, minPartSize) == kCancelled)
        return false;
    if (repair.LeftClean())
        m_Clean.Take(mesh);
    else
        m_Clean.Clear();
    return true;
}

void CCastMeshHealing::CCleanGeometry::Take(CObjTriMesh* mesh)
{
    m_bTaken = true;
    m_fEdgeLength = mesh->GetAverageEdgeLength();
    m_Positions.resize(3 * mesh->m_Points.size());
    for (size_t i = 0; i < mesh->m_Points.size(); ++i)
        std::copy_n(&mesh->m_Points[i].x, 3, &m_Positions[3 * i]);
    m_Corners.resize(3 * mesh->m_Triangles.size());
    for (size_t t = 0; t < mesh->m_Triangles.size(); ++t)
        std::copy_n(mesh->m_Triangles[t].v, 3, &m_Corners[3 * t]);
}

void CCastMeshHealing::CCleanGeometry::Clear()
{
    m_bTaken = false;
    m_Positions.clear();
    m_Corners.clear();
}

bool CCastMeshHealing::CCleanGeometry::Matches(CObjTriMesh* mesh) const
{
    if (!m_bTaken || m_Positions.size() != 3 * mesh->m_Points.size() ||
        m_Corners.size() != 3 * mesh->m_Triangles.size())
        return false;
    for (size_t i = 0; i < mesh->m_Points.size(); ++i) {
        const float* p = &mesh->m_Points[i].x;
        const float* q = &m_Positions[3 * i];
        // Bit for bit: a position that compares equal but differs (0 and -0) is a change.
        if (std::memcmp(p, q, 3 * sizeof(float)) != 0)
            return false;
    }
    for (size_t t = 0; t < mesh->m_Triangles.size(); ++t)
        if (!std::equal(mesh->m_Triangles[t].v, mesh->m_Triangles[t].v + 3, &m_Corners[3 * t]))
            return false;
    // Asked last: on a changed mesh whose cached length was dropped it is computed again.
    return mesh->GetAverageEdgeLength() == m_fEdgeLength;
}

bool CCastMeshHealing::FillHolePass(CObjTriMesh* mesh)
{
    const size_t triangles = mesh->m_Triangles.size(), points = mesh->m_Points.size();
    CQNLFillHole filler;
    // A filling that succeeds leaves box and normals up to date (only around the patches the
    // edge list was rebuilt); otherwise they are recomputed here.
    const int code = filler.FillHoles(mesh, mesh, true, kMaxHoleArea, false);
    if (code == 0 && (mesh->m_Triangles.size() != triangles || mesh->m_Points.size() != points))
        return true;
    mesh->CalcBoundingBox();
    mesh->CalcSurfaceNormals();
    return code != kCancelled;
}
