#pragma once
// What the document holds, object by object, for the program tests that check that a stage
// left it as it was or that a saved document came back whole.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/qt/ProgramRun.h"

// One line per object in list order: id, name, group, kind, visibility, size and the sums of
// the coordinates and of the normals, so that a changed, replaced, renamed, regrouped or added
// object shows.
inline std::vector<std::string> DocumentContents(CQNLDoc& doc)
{
    std::vector<std::string> out;
    for (CQNLObject* o : DocumentObjects(doc)) {
        std::string line = std::to_string(o->GetId()) + " " + o->GetName() + " / " + o->GetGroupName() + " / type " +
                           std::to_string(o->GetType()) + (o->IsVisible() ? "" : " hidden");
        double sum = 0, normals = 0;
        const auto add = [&sum, &normals](const std::vector<CQNLPt>& points) {
            for (const CQNLPt& p : points) {
                sum += static_cast<double>(p.x) + p.y + p.z;
                normals += static_cast<double>(p.nx) + p.ny + p.nz;
            }
        };
        if (auto* cloud = dynamic_cast<CObjPtCloud*>(o)) {
            add(cloud->m_Points);
            line += " / " + std::to_string(cloud->GetNumPoints()) + " points";
        }
        if (auto* mesh = dynamic_cast<CObjTriMesh*>(o)) {
            add(mesh->m_Points);
            line += " / " + std::to_string(mesh->m_Points.size()) + " points, " + std::to_string(mesh->GetNumTriangles()) +
                    " triangles";
        }
        char checksum[64];
        std::snprintf(checksum, sizeof checksum, " / %.9g / %.9g", sum, normals);
        out.push_back(line + checksum);
    }
    return out;
}
