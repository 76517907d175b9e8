// Distance fields over a crown's vertices (the three filters), the labels carried from one mesh
// to another and the vertex sets near a line or a contact.
#include <cmath>
#include <functional>
#include <memory>

#include "casting/crowns/CCastTelCrown.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"

namespace {

// The vertices of a mesh as a cloud with its neighbour grid (cell 3 x the average point
// distance) and, when asked, every point's neighbours within a radius as index lists (every
// point is its own neighbour).
struct VertexCloud {
    // Point i stands for vertex i of the mesh; the fields and marks below are indexed on that
    // basis.
    CObjPtCloud cloud;
    std::vector<int> start;     // first entry of point i's list; start[n] = end
    std::vector<int> neighbours;

    explicit VertexCloud(const CObjTriMesh* mesh)
    {
        CQNLEditFunc().CopyMeshVerticesToPtCloud(mesh, &cloud);
        cloud.CalcBoundingBox();
        cloud.UpdateGrid(3.0f * cloud.GetAvgPointDistance());
    }
    // Must run before Mean is used. All lists lie end to end in one array: lists of 3, 2 and 4
    // entries give start = 0, 3, 5, 9, and an empty list has two equal starts.
    void CollectNeighbours(float radius)
    {
        const size_t n = cloud.m_Points.size();
        start.assign(n + 1, 0);
        neighbours.clear();
        std::vector<CQNLPt*> found;
        for (size_t i = 0; i < n; ++i) {
            start[i] = static_cast<int>(neighbours.size());
            found.clear();
            const CQNLPt& p = cloud.m_Points[i];
            cloud.GetGrid()->GetPointsInRadius(p.x, p.y, p.z, found, radius);
            for (CQNLPt* q : found)
                neighbours.push_back(static_cast<int>(q - cloud.m_Points.data()));
        }
        start[n] = static_cast<int>(neighbours.size());
    }
    // Mean of the values of point i's neighbours that pass the test; fallback when none does.
    float Mean(size_t i, const std::vector<float>& values, float fallback,
               const std::function<bool(float)>& take = nullptr) const
    {
        // All neighbours weigh the same whatever their distance. Values -0.4, 0 and 1 with a test
        // for v <= 0 give -0.2, as the 1 is neither summed nor counted.
        double sum = 0;
        int count = 0;
        for (int k = start[i]; k < start[i + 1]; ++k) {
            const float v = values[static_cast<size_t>(neighbours[static_cast<size_t>(k)])];
            if (!take || take(v)) {
                sum += v;
                ++count;
            }
        }
        return count > 0 ? static_cast<float>(sum / count) : fallback;
    }
};

// A point list's neighbour grid for nearest-point queries (cell 3 x its average distance).
CQNLCloudGrid* LineGrid(CObjPtCloud* line)
{
    // Rebuilds the grid on every call and so changes the line object. The callers rule out an
    // empty list first and leave the grid with the line, not deleting it.
    line->CalcBoundingBox();
    line->UpdateGrid(3.0f * line->GetAvgPointDistance());
    return line->GetGrid();
}

bool FieldFits(const std::vector<float>& field, const CObjTriMesh* mesh)
{
    return mesh && field.size() == mesh->m_Points.size();
}

// The frame of the three filters: the working cloud and its neighbour lists within the radius,
// the passes on a copy of the field (pass(k, cloud, values) answers false to stop), the values
// written back and the time logged under the label. false for a field of the wrong length.
template <class Pass>
bool FilterField(CQNLMonitor* monitor, std::vector<float>& field, CObjTriMesh* mesh, int passes, float radius,
                 const char* label, Pass pass)
{
    // This also catches a null mesh, before the cloud is built from it.
    if (!FieldFits(field, mesh))
        return false;
    const int timer = monitor->StartTimer();
    VertexCloud work(mesh);
    work.CollectNeighbours(radius);
    std::vector<float> values = field;
    // The work is all in the condition: a pass that answers false ends the loop early. With no
    // passes the field comes back unchanged.
    for (int k = 0; k < passes && pass(k, work, values); ++k) {
    }
    field = values;
    monitor->LogElapsed(timer, label);
    return true;
}

} // namespace

// Replaces each value by the mean around it, pass after pass. Vertices at zero are held there and
// act as fixed ends towards which the others level out.
int CCastTelCrown::SmoothDistances(std::vector<float>& field, CObjTriMesh* mesh, int passes, float radius)
{
    std::vector<float> means(field.size());
    const bool done = FilterField(m_pMonitor, field, mesh, passes, radius, "Smoothing distances",
                                  [&](int, const VertexCloud& work, std::vector<float>& values) {
                                      // All means are taken before any value is written, so the
                                      // result does not depend on the order of the vertices.
                                      for (size_t i = 0; i < values.size(); ++i)
                                          means[i] = work.Mean(i, values, 0.0f);
                                      // A value under 0.001 in size becomes exactly 0 and stays so
                                      // in later passes, whatever its neighbours hold. A value of
                                      // 0.5 among 0.5, 0 and 0.1 becomes 0.2.
                                      for (size_t i = 0; i < values.size(); ++i)
                                          values[i] = std::fabs(values[i]) < 0.001f ? 0.0f : means[i];
                                      return true;
                                  });
    return done ? 0 : -1;
}

// Smooths unevenly: low values are lifted to the mean at once, high ones sink slowly, so peaks
// outlast dips. emptyMean stands in only for a vertex whose neighbour list is empty.
int CCastTelCrown::SmoothReductionDistances(std::vector<float>& field, CObjTriMesh* mesh, int passes, float radius,
                                            float emptyMean)
{
    std::vector<float> means(field.size());
    const bool done = FilterField(m_pMonitor, field, mesh, passes, radius, "Smoothing distances",
                                  [&](int, const VertexCloud& work, std::vector<float>& values) {
                                      for (size_t i = 0; i < values.size(); ++i)
                                          means[i] = work.Mean(i, values, emptyMean);
                                      for (size_t i = 0; i < values.size(); ++i) {
                                          const float v = values[i], m = means[i];
                                          // With a mean of 0.5, a value of 1.0 falls by a fifth of
                                          // the difference to 0.9, while 0.2 rises straight to
                                          // 0.5.
                                          values[i] = v > m ? v - (v - m) / 5.0f : m;
                                      }
                                      return true;
                                  });
    return done ? 0 : -1;
}

// Spreads the negative values, which count as set, into the vertices that are zero or positive.
// Set values never change. The result is the number still unset after the last pass, or -1 for a
// field that does not fit the mesh.
int CCastTelCrown::BlurDistances(std::vector<float>& field, CObjTriMesh* mesh, int maxPasses, float radius)
{
    std::vector<float> means(field.size());
    int unset = 0;
    const bool done = FilterField(m_pMonitor, field, mesh, maxPasses, radius, "Blurring distances",
                                  [&](int k, const VertexCloud& work, std::vector<float>& values) {
                                      // Zeros take part in the mean but do not count as set: an
                                      // unset vertex at 0 beside -0.4 becomes -0.2. The fallback
                                      // of 1 marks a vertex with no value at or below zero around
                                      // it, which stays unset.
                                      for (size_t i = 0; i < values.size(); ++i)
                                          if (!(values[i] < 0.0f))
                                              means[i] = work.Mean(i, values, 1.0f, [](float v) { return v <= 0.0f; });
                                      unset = 0;
                                      // Writing in a second loop lets the set area grow by no more
                                      // than one radius per pass.
                                      for (size_t i = 0; i < values.size(); ++i) {
                                          if (values[i] < 0.0f)
                                              continue;
                                          if (means[i] < 0.0f)
                                              values[i] = means[i];
                                          else
                                              ++unset;
                                      }
                                      m_pMonitor->LogFormat("Iter: %d, NoSets: %d\n", k, unset);
                                      // Ends the passes once no vertex is left unset; otherwise
                                      // they run up to maxPasses.
                                      return unset != 0;
                                  });
    return done ? unset : -1;
}

// Gives state 1 to vertices on line b, 0 to those on line a, and to the rest the state of the
// nearest reference vertex within 5. A vertex that none of these reaches keeps its state, and a
// null mesh counts as success.
int CCastTelCrown::LabelCrownVertices(CObjTriMesh* mesh, CObjPtCloud* a, CObjPtCloud* b, CObjTriMesh* reference)
{
    if (!mesh)
        return 0;
    // A missing or empty line gets no grid, and its test below is then skipped.
    CQNLCloudGrid* gridA = a && !a->m_Points.empty() ? LineGrid(a) : nullptr;
    CQNLCloudGrid* gridB = b && !b->m_Points.empty() ? LineGrid(b) : nullptr;
    std::unique_ptr<VertexCloud> ref = reference ? std::make_unique<VertexCloud>(reference) : nullptr;
    CQNLCloudGrid* gridR = ref && !ref->cloud.m_Points.empty() ? ref->cloud.GetGrid() : nullptr;
    for (CQNLPt& p : mesh->m_Points) {
        // b is tested before a, so a vertex near both lines is labelled 1.
        if (gridB && gridB->FindNearestPoint(p.x, p.y, p.z, 0.01f))
            p.state = 1;
        else if (gridA && gridA->FindNearestPoint(p.x, p.y, p.z, 0.01f))
            p.state = 0;
        else if (const CQNLPt* r = gridR ? gridR->FindNearestPoint(p.x, p.y, p.z, 5.0f) : nullptr)
            p.state = r->state;
    }
    mesh->InvalidateDisplayList();
    return 0;
}

// Copies the state of the nearest source vertex within 2; vertices farther off keep their own.
// MendJointFolds uses it to bring back labels it has overwritten with marks, which is why it
// passes a copy made beforehand as the source.
void CCastTelCrown::TransferVertexLabels(CObjTriMesh* source, CObjTriMesh* target)
{
    if (!source || !target || source->m_Points.empty())
        return;
    VertexCloud cloud(source);
    for (CQNLPt& p : target->m_Points)
        if (const CQNLPt* s = cloud.cloud.GetGrid()->FindNearestPoint(p.x, p.y, p.z, 2.0f))
            p.state = s->state;
    target->InvalidateDisplayList();
}

// Appends to the list without emptying it, so a caller wanting only this line's vertices must pass
// an empty one. The pointers lead into the mesh's own points and hold only while that array is
// unchanged.
void CCastTelCrown::CollectVerticesNearCurve(CObjTriMesh* mesh, CObjPtCloud* line, float radius,
                                             std::vector<CQNLPt*>& out)
{
    if (!mesh || !line || line->m_Points.empty())
        return;
    CQNLCloudGrid* grid = LineGrid(line);
    for (CQNLPt& p : mesh->m_Points)
        if (grid->FindNearestPoint(p.x, p.y, p.z, radius))
            out.push_back(&p);
}

// Picks the vertices to smooth around a contact: the area within the radius of the contact's
// nearest vertices, less a margin of 0.2 round the excluded line. It overwrites the states of all
// vertices and the flags of all triangles, so labels have to be set afterwards, as
// CreateAnatomicCrown does.
void CCastTelCrown::CollectContactRegion(CObjTriMesh* mesh, CObjPtCloud* contact, CObjPtCloud* excluded, float radius,
                                         std::vector<CQNLPt*>& out)
{
    out.clear();
    if (!mesh)
        return;
    VertexCloud vertices(mesh);
    // For now the list holds the excluded vertices; it is emptied again before the result goes in.
    // A null line excludes nothing.
    CollectVerticesNearCurve(mesh, excluded, 0.2f, out);
    const size_t n = mesh->m_Points.size();
    // In region, 0 means not reached, 1 reached and 255 excluded.
    std::vector<unsigned char> seed(n, 0), region(n, 0);
    if (contact && !vertices.cloud.m_Points.empty())
        for (const CQNLPt& c : contact->m_Points)
            if (const CQNLPt* v = vertices.cloud.GetGrid()->FindNearestPoint(c.x, c.y, c.z, radius))
                seed[static_cast<size_t>(v - vertices.cloud.m_Points.data())] = 1;
    for (const CQNLPt* p : out)
        region[static_cast<size_t>(p - mesh->m_Points.data())] = 255;
    // The not-visited marks of the region growth.
    for (CQNLPt& p : mesh->m_Points)
        p.state = 1;
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = 1;
    std::vector<CQNLPt*> points;
    std::vector<CQNLMeshTri*> triangles;
    // Growth starts from each triangle with at least one seed corner. Contact points with no
    // vertex within the radius have left no seed and add nothing.
    for (CQNLMeshTri& t : mesh->m_Triangles) {
        if (!seed[static_cast<size_t>(t.v[0])] && !seed[static_cast<size_t>(t.v[1])] && !seed[static_cast<size_t>(t.v[2])])
            continue;
        points.clear();
        triangles.clear();
        mesh->CollectTrianglesInRadius(&t, points, triangles, radius);
        for (const CQNLPt* p : points) {
            unsigned char& mark = region[static_cast<size_t>(p - mesh->m_Points.data())];
            // Only an untouched vertex is marked, so an excluded one keeps its 255 however often
            // the growth reaches it.
            if (mark == 0)
                mark = 1;
        }
    }
    out.clear();
    // Reading the marks in vertex order puts each vertex in the list once, even where several
    // growths overlap.
    for (size_t i = 0; i < n; ++i)
        if (region[i] == 1)
            out.push_back(&mesh->m_Points[i]);
}
