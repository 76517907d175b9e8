#include "casting/finishing/CCastMeshHealing.h"

#include <numbers>

#include "casting/finishing/CCastMeshChecks.h"
#include "core/CQNLMonitor.h"
#include "core/CQNLMonitorSilence.h"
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
    const bool healed = [&] {
        CQNLMonitorSilence silence;
        CQNLMeshFunc meshFunc;
        if (removeSpikes == 1) {
            meshFunc.RemoveDegenerateTriangles(mesh, kNeedleRatio, kSpikeAngle, mesh);
            meshFunc.CorrectFoldOvers(mesh, kSpikeAngle, mesh);
        }
        if (fullRepair != 0) {
            CQNLRepairMesh repair;
            if (repair.RemoveSelfIntersections(mesh, mesh, minPartSize) == kCancelled)
                return false;
            meshFunc.RemoveMultiEdges(mesh, mesh);
            meshFunc.RemoveSmallParts(mesh, mesh, minPartSize);
            if (!FillHolePass(mesh))
                return false;
            // The patches may cut through the surface around them.
            if (repair.RemoveSelfIntersections(mesh, mesh, minPartSize) == kCancelled)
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
    return HealMesh(mesh, 0, 1, minPartSize) && CheckCastingMesh(mesh).Passes();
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
