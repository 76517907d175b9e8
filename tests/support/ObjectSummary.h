#pragma once
// One line that tells an object apart from any changed copy of it, for the tests that check that
// a stopped or refused stage left the document as it was.
#include <cstdio>
#include <string>
#include <vector>

#include "core/model/CQNLObject.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

// Id, name, group, kind, visibility, size and the sums of the coordinates and of the normals,
// so that a changed, replaced, renamed, regrouped or added object shows.
inline std::string ObjectSummary(const CQNLObject* o)
{
    std::string line = std::to_string(o->GetId()) + " " + o->GetName() + " / " + o->GetGroupName() + " / type " +
                       std::to_string(o->GetType()) + (o->IsVisible() ? "" : " hidden");
    double sum = 0, normals = 0;
    const auto add = [&sum, &normals](const std::vector<CQNLPt>& points) {
        for (const CQNLPt& p : points) {
            sum += static_cast<double>(p.x) + p.y + p.z;
            normals += static_cast<double>(p.nx) + p.ny + p.nz;
        }
    };
    if (auto* cloud = dynamic_cast<const CObjPtCloud*>(o)) {
        add(cloud->m_Points);
        line += " / " + std::to_string(cloud->GetNumPoints()) + " points";
    }
    if (auto* mesh = dynamic_cast<const CObjTriMesh*>(o)) {
        add(mesh->m_Points);
        line += " / " + std::to_string(mesh->m_Points.size()) + " points, " + std::to_string(mesh->GetNumTriangles()) +
                " triangles";
    }
    char checksum[64];
    std::snprintf(checksum, sizeof checksum, " / %.9g / %.9g", sum, normals);
    return line + checksum;
}

// The summaries of the objects in list order.
inline std::vector<std::string> ObjectSummaries(const std::vector<CQNLObject*>& objects)
{
    std::vector<std::string> out;
    for (const CQNLObject* o : objects)
        out.push_back(ObjectSummary(o));
    return out;
}
