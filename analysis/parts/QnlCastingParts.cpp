/*
 * Splits a casting into its separate solid pieces, works out which elements lie in each, and uses
 * that list to strip small leftovers and to word what the user and the log are told. In
 * QnlCastingParts elements vote for pieces with a sample of their vertices; a piece that wins no
 * element is traced back by shared points or, failing that, by distance. QnlRemoveLooseFragments
 * filters that result and hands the triangle indices to QnlDeleteTriangles. These indices refer to
 * the casting as it was split, so they hold only until its triangles change.
 */
#include "analysis/parts/QnlCastingParts.h"
#include "analysis/parts/QnlPiecesOfNoVolume.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>
#include <map>
#include <memory>

#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"
#include "objects/PointPositionSet.h"
#include "objects/QnlElementNames.h"

namespace {

// An element's vertex farther than this from every piece (mm) votes for none.
constexpr float kElementReach = 1.0f;
// At most this many vertices of an element vote (evenly spread over its vertex list).
constexpr size_t kVotesPerElement = 400;

// The names as the user reads them: a name that several elements share gets its ordinal.
std::vector<std::string> ShownNames(const std::vector<CQNLCastingElement>& elements)
{
    std::vector<std::string> names;
    for (const CQNLCastingElement& e : elements)
        names.push_back(e.name);
    return QnlNumberedNames(names);
}

// The element whose vertices come nearest to the piece's (a sample of each, at most
// kVotesPerElement vertices); -1 without elements.
int NearestElement(const CObjTriMesh& piece, const std::vector<CQNLCastingElement>& elements)
{
    double best = std::numeric_limits<double>::max();
    int nearest = -1;
    // The step is a whole number: 1000 vertices give a step of 2 and 500 samples, and below 800
    // vertices each one is taken.
    const size_t n = piece.m_Points.size(), pieceStep = std::max<size_t>(1, n / kVotesPerElement);
    for (size_t e = 0; e < elements.size(); ++e) {
        const CObjTriMesh* mesh = elements[e].mesh;
        if (!mesh || mesh->m_Points.empty())
            continue;
        const size_t m = mesh->m_Points.size(), step = std::max<size_t>(1, m / kVotesPerElement);
        for (size_t v = 0; v < m; v += step)
            for (size_t w = 0; w < n; w += pieceStep) {
                const CQNLPt &a = mesh->m_Points[v], &b = piece.m_Points[w];
                // The squared distance is enough, since only the order matters; the strict
                // comparison keeps the earlier element on a tie.
                const double d = (a.x - b.x) * double(a.x - b.x) + (a.y - b.y) * double(a.y - b.y) + (a.z - b.z) * double(a.z - b.z);
                if (d < best)
                    best = d, nearest = static_cast<int>(e);
            }
    }
    return nearest;
}

// The element that shares the most points with the piece (a piece of it that a cut, a
// subtraction or a merge left apart: it holds the element's triangles there); -1 when none
// shares any (a finalized casting is not asked). The elements' point sets are made on the first
// call.
int HoldingElement(const CObjTriMesh& piece, const std::vector<CQNLCastingElement>& elements,
                   std::vector<CQNLPositionSet>& corners)
{
    if (corners.empty())
        for (const CQNLCastingElement& e : elements) {
            // A skipped element still gets an empty set, so that corners and elements share one
            // index.
            corners.emplace_back();
            if (e.mesh && !e.finalizedCasting)
                corners.back().insert(e.mesh->m_Points.begin(), e.mesh->m_Points.end());
        }
    int holder = -1;
    // Starting from 0 with a strict comparison leaves holder at -1 when no point is shared and
    // gives a tie to the earlier element: counts of 12, 30 and 30 choose element 1.
    size_t most = 0;
    for (size_t e = 0; e < corners.size(); ++e) {
        // A casting finished as a whole holds every piece's points: its pieces are its own.
        if (elements[e].finalizedCasting)
            continue;
        size_t shared = 0;
        for (const CQNLPt& p : piece.m_Points)
            shared += corners[e].count(p);
        if (shared > most)
            most = shared, holder = static_cast<int>(e);
    }
    return holder;
}

} // namespace

std::vector<CQNLCastingPart> QnlCastingParts(const CObjTriMesh& casting, const std::vector<CQNLCastingElement>& elements)
{
    // The casting is const while the split takes a mutable mesh, so the split works on a copy.
    CObjTriMesh copy(casting);
    std::vector<CObjTriMesh*> split;
    CQNLMeshFunc().SplitIntoParts(&copy, split);
    std::vector<std::unique_ptr<CObjTriMesh>> pieces;
    for (CObjTriMesh* part : split) {
        std::unique_ptr<CObjTriMesh> owned(part);
        // Voids and pieces of no volume are no parts of the casting.
        if (QnlSignedVolume6(*owned) > 0.0 && !QnlIsPieceOfNoVolume(*owned))
            pieces.push_back(std::move(owned));
    }
    std::vector<CQNLCastingPart> parts(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        parts[i].triangles = pieces[i]->GetNumTriangles();
        parts[i].volume = QnlSignedVolume6(*pieces[i]) / 6.0;
        // The split keeps each triangle's index in the casting in its flag.
        for (const CQNLMeshTri& t : pieces[i]->m_Triangles)
            parts[i].triangleIds.push_back(t.flag);
        pieces[i]->CalcBoundingBox();
        // The closest-triangle queries below go through this grid. The edge length is held at 0.01
        // or more so that tiny triangles can't drive the argument towards zero: an average of 0.2
        // gives 0.6, one of 0.001 gives 0.03.
        pieces[i]->UpdateMeshGrid(3.0f * std::max(pieces[i]->GetAverageEdgeLength(), 0.01f));
    }
    const std::vector<std::string> names = ShownNames(elements);
    for (size_t e = 0; e < elements.size(); ++e) {
        const CObjTriMesh* mesh = elements[e].mesh;
        // Without pieces votes would be empty, and max_element would return an end iterator that
        // must not be read.
        if (!mesh || mesh->m_Points.empty() || pieces.empty())
            continue;
        std::vector<int> votes(pieces.size(), 0);
        const size_t n = mesh->m_Points.size(), step = std::max<size_t>(1, n / kVotesPerElement);
        for (size_t v = 0; v < n; v += step) {
            const CQNLPt& p = mesh->m_Points[v];
            const float at[3] = {p.x, p.y, p.z};
            // The limit shrinks to the best distance so far, so a later piece takes the vertex
            // only if it is no farther: with piece 0 at 0.4 and piece 1 at 0.3 the vote goes to
            // piece 1.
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
        // An element is listed under one piece at most, the first with the highest count: votes of
        // 3, 7 and 7 choose piece 1. The test for more than 0 is needed because votes of nothing
        // but zeros would otherwise pick piece 0.
        const auto most = std::max_element(votes.begin(), votes.end());
        if (*most > 0)
            parts[static_cast<size_t>(most - votes.begin())].elements.push_back(names[e]);
    }
    std::vector<CQNLPositionSet> corners;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (parts[i].elements.empty()) {
            // Distance is asked only when no points are shared. HoldingElement passes over
            // finalized castings, so ofElement and ofFinalizedCasting are not both set on one
            // piece.
            const int holder = HoldingElement(*pieces[i], elements, corners);
            parts[i].ofElement = holder >= 0;
            const int nearest = holder >= 0 ? holder : NearestElement(*pieces[i], elements);
            if (nearest >= 0) {
                parts[i].nearest = names[static_cast<size_t>(nearest)];
                parts[i].ofFinalizedCasting = elements[static_cast<size_t>(nearest)].finalizedCasting;
            }
        }
    return parts;
}

std::vector<CQNLCastingPart> QnlRemoveLooseFragments(CObjTriMesh& casting, const std::vector<CQNLCastingElement>& elements)
{
    std::vector<CQNLCastingPart> removed;
    // Without elements each piece would count as holding none, and the small ones would all be
    // deleted.
    if (elements.empty())
        return removed;
    for (CQNLCastingPart& part : QnlCastingParts(casting, elements))
        if (part.elements.empty() && part.volume < kLooseFragmentVolume)
            removed.push_back(std::move(part));
    // The indices of all fragments are gathered for a single deletion, because they would no
    // longer fit the mesh after a first one.
    std::vector<int> gone;
    for (const CQNLCastingPart& part : removed)
        gone.insert(gone.end(), part.triangleIds.begin(), part.triangleIds.end());
    if (!gone.empty())
        QnlDeleteTriangles(casting, gone);
    return removed;
}

void QnlDeleteTriangles(CObjTriMesh& mesh, const std::vector<int>& triangles)
{
    // Flags may still hold other values, such as the indices a split stores, so they are cleared
    // before -1 marks what is to go. The indices must lie within the mesh, as they are not
    // checked; a repeated one does no harm.
    for (CQNLMeshTri& t : mesh.m_Triangles)
        t.flag = 0;
    for (int t : triangles)
        mesh.m_Triangles[static_cast<size_t>(t)].flag = -1;
    mesh.DeleteMarkedTriangles();
    // The edges, grid and display list describe the old triangles, so they are dropped and the box
    // is computed afresh.
    mesh.DeleteEdges();
    mesh.DeleteMeshGrid();
    mesh.InvalidateDisplayList();
    mesh.CalcBoundingBox();
}

std::string QnlLooseFragmentLogLine(const CQNLCastingPart& fragment)
{
    char line[256];
    std::snprintf(line, sizeof line,
                  "Removed a loose fragment of %.2f mm3 (%d triangles) %s %s: it holds no element and is below %.1f mm3\n",
                  fragment.volume, fragment.triangles, fragment.ofElement ? "of" : "beside",
                  fragment.nearest.empty() ? "no element" : fragment.nearest.c_str(),
                  kLooseFragmentVolume);
    return line;
}

namespace {

// A colour and its name are paired by position, so both tables must keep the same order and
// length. Six entries mean that index 6 starts again at the first.
const int kPartColours[] = {0x3C78D8, 0xE06666, 0xF1C232, 0x6AA84F, 0x8E7CC3, 0xE69138};
const char* const kPartColourNames[] = {"blue", "red", "yellow", "green", "violet", "orange"};

} // namespace

int QnlPartColour(size_t i)
{
    return kPartColours[i % std::size(kPartColours)];
}

const char* QnlPartColourName(size_t i)
{
    return kPartColourNames[i % std::size(kPartColourNames)];
}

std::string QnlSeparatePartsMessage(const std::vector<CQNLCastingPart>& parts, const std::string& question)
{
    std::string text = "The casting is " + std::to_string(parts.size()) + " separate parts:\n";
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string list;
        for (const std::string& name : parts[i].elements)
            list += (list.empty() ? "" : ", ") + name;
        if (list.empty() && parts[i].ofFinalizedCasting) {
            char size[96];
            std::snprintf(size, sizeof size, "a piece of %.1f mm3 of the finalized casting", parts[i].volume);
            list = size;
        } else if (list.empty() && parts[i].ofElement) {
            char size[96];
            std::snprintf(size, sizeof size, "a piece of %.1f mm3 of ", parts[i].volume);
            // The name is appended outside the fixed buffer, so its length is not bound by it.
            list = size + parts[i].nearest;
        } else if (list.empty()) {
            char size[96];
            std::snprintf(size, sizeof size, "no element, a piece of %.1f mm3", parts[i].volume);
            list = size + (parts[i].nearest.empty() ? std::string() : " next to " + parts[i].nearest);
        }
        text += "    Part " + std::to_string(i + 1) + " (" + QnlPartColourName(i) + "): " + list + "\n";
    }
    text += "The view shows each part in its colour.\n";
    text += "\nElements that only touch are not joined, and the parts would be cast apart. To join "
            "them, go back: Separate Elements, let the elements overlap (Edit Element) and Merge "
            "Elements again.\n\n";
    return text + question;
}

double QnlSignedVolume6(const CObjTriMesh& mesh)
{
    if (mesh.m_Points.empty())
        return 0.0;
    // Each triangle forms a tetrahedron with the mesh's first point, and the signed determinants
    // are summed. For a closed shell the choice of point cancels out, and one on the mesh keeps
    // the terms small and the rounding low. An outward unit cube gives 6, the same cube turned
    // inward -6. For an open surface the result depends on that point.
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
