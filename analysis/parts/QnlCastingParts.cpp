#include "analysis/parts/QnlCastingParts.h"

#include <algorithm>
#include <map>
#include <memory>

#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"

namespace {

// An element's vertex farther than this from every piece (mm) votes for none.
constexpr float kElementReach = 1.0f;
// At most this many vertices of an element vote (evenly spread over its vertex list).
constexpr size_t kVotesPerElement = 400;

// Six times the signed volume the triangles enclose: positive for an outward-facing shell.
double SignedVolume6(const CObjTriMesh& mesh)
{
    if (mesh.m_Points.empty())
        return 0.0;
    const CQNLPt& o = mesh.m_Points.front();
    double sum = 0.0;
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        const CQNLPt &A = mesh.m_Points[t.v[0]], &B = mesh.m_Points[t.v[1]], &C = mesh.m_Points[t.v[2]];
        const double a[3] = {A.x - o.x, A.y - o.y, A.z - o.z};
        const double b[3] = {B.x - o.x, B.y - o.y, B.z - o.z};
        const double c[3] = {C.x - o.x, C.y - o.y, C.z - o.z};
        sum += a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return sum;
}

// The names as the user reads them: a name that several elements share gets its ordinal.
std::vector<std::string> ShownNames(const std::vector<CQNLCastingElement>& elements)
{
    std::map<std::string, int> total, seen;
    for (const CQNLCastingElement& e : elements)
        ++total[e.name];
    std::vector<std::string> out;
    for (const CQNLCastingElement& e : elements)
        out.push_back(total[e.name] > 1 ? e.name + " " + std::to_string(++seen[e.name]) : e.name);
    return out;
}

} // namespace

std::vector<CQNLCastingPart> QnlCastingParts(const CObjTriMesh& casting, const std::vector<CQNLCastingElement>& elements)
{
    CObjTriMesh copy(casting);
    std::vector<CObjTriMesh*> split;
    CQNLMeshFunc().SplitIntoParts(&copy, split);
    std::vector<std::unique_ptr<CObjTriMesh>> pieces;
    for (CObjTriMesh* part : split) {
        std::unique_ptr<CObjTriMesh> owned(part);
        if (SignedVolume6(*owned) > 0.0)
            pieces.push_back(std::move(owned));
    }
    std::vector<CQNLCastingPart> parts(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        parts[i].triangles = pieces[i]->GetNumTriangles();
        pieces[i]->CalcBoundingBox();
        pieces[i]->UpdateMeshGrid(3.0f * std::max(pieces[i]->GetAverageEdgeLength(), 0.01f));
    }
    const std::vector<std::string> names = ShownNames(elements);
    for (size_t e = 0; e < elements.size(); ++e) {
        const CObjTriMesh* mesh = elements[e].mesh;
        if (!mesh || mesh->m_Points.empty() || pieces.empty())
            continue;
        std::vector<int> votes(pieces.size(), 0);
        const size_t n = mesh->m_Points.size(), step = std::max<size_t>(1, n / kVotesPerElement);
        for (size_t v = 0; v < n; v += step) {
            const CQNLPt& p = mesh->m_Points[v];
            const float at[3] = {p.x, p.y, p.z};
            float best = kElementReach;
            int nearest = -1;
            for (size_t i = 0; i < pieces.size(); ++i) {
                float s = 0, t = 0, d = 0;
                int code = 0;
                if (pieces[i]->GetMeshGrid()->FindClosestTriangle(at, best, s, t, d, code, 0) && d <= best) {
                    best = d;
                    nearest = static_cast<int>(i);
                }
            }
            if (nearest >= 0)
                ++votes[static_cast<size_t>(nearest)];
        }
        const auto most = std::max_element(votes.begin(), votes.end());
        if (*most > 0)
            parts[static_cast<size_t>(most - votes.begin())].elements.push_back(names[e]);
    }
    return parts;
}

std::string QnlSeparatePartsMessage(const std::vector<CQNLCastingPart>& parts, const std::string& question)
{
    std::string text = "The casting is " + std::to_string(parts.size()) + " separate parts:\n";
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string list;
        for (const std::string& name : parts[i].elements)
            list += (list.empty() ? "" : ", ") + name;
        text += "    Part " + std::to_string(i + 1) + ": " + (list.empty() ? "(no element)" : list) + "\n";
    }
    text += "\nElements that only touch are not joined, and the parts would be cast apart. To join "
            "them, go back: Separate Elements, let the elements overlap (Edit Element) and Merge "
            "Elements again.\n\n";
    return text + question;
}
