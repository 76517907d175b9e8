#pragma once
// Simulated scans of the Plenk module's tests, shot from a real scan by the scan simulation:
// shots with grid normals and the scanner's confidence weight in their states, the first at its
// true pose and the others moved by a small known error; the stump scene of the jaw alignment
// with the alignment file that belongs to it; and shots as scan files of the point-file matching.
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/plenk/CPlenk_MainOOC.h"
#include "tests/support/VeltScanSeries.h"

namespace plenk_scenes {

// The weight every shot point carries.
constexpr int kWeight = 10;

// New clouds (owned by the caller) of the shots at the positions in the common frame: placed
// by the small error (the first at its true pose) and, when asked, exactly at the true pose.
inline void Shots(CObjTriMesh& mesh, const std::vector<std::pair<int, int>>& positions, std::vector<CObjPtCloud*>& placed,
                  std::vector<CObjPtCloud*>* exact = nullptr)
{
    using namespace velt_series;
    std::vector<Shot> shots = ShootSeries(mesh, positions);
    for (size_t i = 0; i < shots.size(); ++i) {
        GridNormals(shots[i].local, shots[i].width, shots[i].height);
        for (CQNLPt& p : shots[i].local.m_Points)
            p.state = kWeight;
        const Pose pose = i == 0 ? shots[i].pose : ErrorOf(static_cast<int>(i)).After(shots[i].pose);
        auto* cloud = new CObjPtCloud;
        CQNLPtCloudFunc().TransformCloud(&shots[i].local, cloud, pose.R, pose.t);
        cloud->SetName("shot " + std::to_string(i));
        cloud->CalcBoundingBox();
        placed.push_back(cloud);
        if (exact) {
            auto* truth = new CObjPtCloud;
            CQNLPtCloudFunc().TransformCloud(&shots[i].local, truth, shots[i].pose.R, shots[i].pose.t);
            truth->CalcBoundingBox();
            exact->push_back(truth);
        }
    }
}

// Two jaw shots and two stump shots of the scan: the stump shots hold the points within 6 mm
// (a stump stands alone, well inside the 15 mm the commands cut) of the highest point of the
// first shot and of the highest point 20 to 30 mm from it, each stump moved by its own known
// transform (a turn about the vertical by a multiple of the pre-registration's 30 degree step
// and a shift that keeps the stumps apart), the second stump shot by the small error besides.
// entries: the alignment of both stumps (global x, y, fine x, y). The clouds are new.
struct CStumpScene {
    std::vector<CObjPtCloud*> jaws, stumps;
    std::vector<float> entries;
};
inline CStumpScene StumpScene(CObjTriMesh& mesh)
{
    using namespace velt_series;
    constexpr float kStumpCut = 6.0f;
    CStumpScene scene;
    std::vector<CObjPtCloud*> exact;
    Shots(mesh, {{40, 0}, {40, 36}}, scene.jaws, &exact);
    for (size_t i = 0; i < scene.jaws.size(); ++i)
        scene.jaws[i]->SetName("jaw " + std::to_string(i));
    const CObjPtCloud& first = *exact[0];
    const CQNLPt* a = &first.m_Points[0];
    for (const CQNLPt& p : first.m_Points)
        if (p.z > a->z)
            a = &p;
    const CQNLPt* b = a;
    for (const CQNLPt& p : first.m_Points) {
        const float d = std::hypot(p.x - a->x, p.y - a->y);
        if (d > 20.0f && d < 30.0f && (b == a || p.z > b->z))
            b = &p;
    }
    const float centres[2][2] = {{a->x, a->y}, {b->x, b->y}};
    const float up[3] = {0, 0, 1};
    const float shiftA[3] = {90.0f, -10.0f, 3.0f}, shiftB[3] = {-90.0f, 40.0f, -2.0f};
    const Pose moves[2] = {Pose::Turned(up, 60.0f, shiftA), Pose::Turned(up, -90.0f, shiftB)};
    for (size_t i = 0; i < exact.size(); ++i) {
        auto* stump = new CObjPtCloud;
        stump->m_bHasNormals = true;
        const Pose error = i == 0 ? Pose() : ErrorOf(3);
        for (const CQNLPt& p : exact[i]->m_Points)
            for (int s = 0; s < 2; ++s)
                if (std::hypot(p.x - centres[s][0], p.y - centres[s][1]) < kStumpCut) {
                    CQNLPt q = p;
                    const Pose move = error.After(moves[s]);
                    move.Apply(&p.x, &q.x);
                    move.Turn(&p.nx, &q.nx);
                    stump->AddPoint(q);
                }
        stump->CalcBoundingBox();
        stump->SetName("stump scan " + std::to_string(i));
        scene.stumps.push_back(stump);
        delete exact[i];
    }
    for (int s = 0; s < 2; ++s) {
        const float c[3] = {centres[s][0], centres[s][1], 0.0f};
        float f[3];
        moves[s].Apply(c, f);
        scene.entries.insert(scene.entries.end(), {c[0], c[1], f[0], f[1]});
    }
    return scene;
}

// The six shot positions of the matching through point files.
inline const std::vector<std::pair<int, int>> kSixShots = {{40, 0}, {40, 36}, {40, 72}, {40, 324}, {25, 18}, {25, 54}};

// Writes the full shot as the scan file "scan_<i>.psc" of the folder and returns a new small
// cloud of it for the document (one point per 0.4 mm cube) whose scan id is the file's point
// count; null when the file cannot be written.
inline CObjPtCloud* WriteScanFile(const std::filesystem::path& folder, int i, CObjPtCloud& full)
{
    if (CPlenk_MainOOC::WritePsc(CPlenk_MainOOC::PscPath(folder, "scan", i), &full) != 0)
        return nullptr;
    auto* small = new CObjPtCloud;
    std::vector<CQNLPt*> representatives;
    full.GetGridRepresentatives(0.4f, representatives);
    for (const CQNLPt* p : representatives)
        small->AddPoint(*p);
    full.DeleteGrid();
    small->m_bHasNormals = true;
    small->CalcBoundingBox();
    small->m_nScanId = full.GetNumPoints();
    small->SetName(full.GetName());
    return small;
}

// The ".aln" text of the entries (four numbers each).
inline std::string AlignmentText(const std::vector<float>& entries)
{
    std::string text = "[General]\nNumObj=" + std::to_string(entries.size() / 4) + "\n";
    const char* keys[] = {"GlobalX", "GlobalY", "FineX", "FineY"};
    for (size_t k = 0; k < entries.size() / 4; ++k) {
        text += "[Object" + std::to_string(k + 1) + "]\n";
        for (int j = 0; j < 4; ++j)
            text += std::string(keys[j]) + "=" + std::to_string(entries[4 * k + j]) + "\n";
    }
    return text;
}

} // namespace plenk_scenes
