// The matching commands and the steps that put moved copies into the document or draw the
// samples into the view: the parts of the matchers that stand on the document.
#include <algorithm>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "registration/CQNLMultiMatching.h"
#include "registration/CQNLMultiMatchingData.h"
#include "registration/CRegiMatchingData.h"
#include "geometry/editfunc/CQNLEditFunc.h"

namespace {

// Puts the sample points of each record as markers coloured by the record's index into the view;
// the matchers call this after every iteration, so the frame is paced to the drawing's speed.
template <class Records>
void DrawSamples(CQNLView* view, const Records& records)
{
    // Without a view there is nothing to draw, so the matchers can call ShowSamples in runs that
    // have no view.
    if (!view)
        return;
    // The markers of the previous iteration go first; otherwise the samples of all iterations
    // would pile up in the view.
    view->ClearMarkerPoints();
    // A record without a sample draws nothing but still uses up its index, so the other records
    // keep their colours from one iteration to the next.
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].sample)
            for (const CQNLPt& p : records[i].sample->m_Points)
                view->AddMarkerPoint(&p.x, 1.0f, static_cast<int>(i));
    view->RedrawPaced();
}

// R p + t for R row by row.
void Move(const float* R, const float* t, const float* p, float* out)
{
    // p and out must be different arrays: out[0] is written before p[0] is read for out[1].
    // Example: with the rows (0,-1,0), (1,0,0), (0,0,1) and t = (5,0,0), the point (1,2,0) goes to
    // (3,1,0).
    for (int i = 0; i < 3; ++i)
        out[i] = R[3 * i] * p[0] + R[3 * i + 1] * p[1] + R[3 * i + 2] * p[2] + t[i];
}

// The rotation without the translation, for normals: they are directions and must not shift with
// the object. With the quarter turn of the example in Move, the normal (1,0,0) becomes (0,1,0)
// whatever t is. Here too n and out must not overlap.
void Turn(const float* R, const float* n, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = R[3 * i] * n[0] + R[3 * i + 1] * n[1] + R[3 * i + 2] * n[2];
}

} // namespace

void CQNLMultiMatchingData::ShowSamples()
{
    DrawSamples(m_pView, m_Records);
}

void CRegiMatchingData::ShowSamples()
{
    DrawSamples(m_pView, m_Records);
}

// Takes the originals out of sight while the matching draws its samples. Each call needs a
// RestoreObjects on every way out, as MatchObjects does for failure and for success.
void CQNLMultiMatching::HideObjects(const std::vector<CQNLObject*>& objects)
{
    for (CQNLObject* object : objects)
        object->SetVisible(0);
}

void CQNLMultiMatching::RestoreObjects(const std::vector<CQNLObject*>& objects)
{
    for (CQNLObject* object : objects)
        object->SetVisible(1);
    // The objects are already visible again at this point; only the clearing of markers and lines
    // and the redraw need a view.
    if (!m_pView)
        return;
    m_pView->ClearMarkerPoints();
    m_pView->ClearMarkerLines();
    m_pView->Redraw();
}

namespace {

// Replaces each object of the type by a temporary record cloud that copy fills, with the
// object's scan id; other objects pass unchanged.
template <class Source, class Copy>
void ConvertObjects(int type, const std::vector<CQNLObject*>& objects, std::vector<CQNLObject*>& converted,
                    std::vector<CQNLObject*>& temporaries, Copy copy)
{
    // Each object yields exactly one entry in converted, in the same order, so an index into
    // objects is valid for converted too. MatchObjects depends on this when it looks up the fixed
    // object.
    for (CQNLObject* object : objects) {
        if (object->GetType() != type) {
            converted.push_back(object);
            continue;
        }
        auto* cloud = new CObjPtCloud();
        // The cast is unchecked, so the type number passed by the caller must belong to Source: 17
        // goes with CObjPointCloud and 2 with CObjTriMesh.
        copy(static_cast<Source*>(object), cloud);
        cloud->m_nScanId = object->m_nScanId;
        converted.push_back(cloud);
        // temporaries records what was allocated here and has to be deleted by the caller.
        // converted may also hold objects of the document, so it must not be used for deleting.
        temporaries.push_back(cloud);
    }
}

// Record clouds of the document are matched as copies too: the matching writes the point states
// (and the normals it estimates) of the clouds it works on, and the document's clouds must stay
// as they were, also when the matching fails or is stopped. The copies made here already are
// taken as they are.
void CopyRecordClouds(const std::vector<CQNLObject*>& records, std::vector<CQNLObject*>& converted,
                      std::vector<CQNLObject*>& temporaries)
{
    for (CQNLObject* object : records) {
        // The search only works when temporaries is the same list that ConvertObjects filled just
        // before; with another list its fresh clouds would be copied a second time.
        if (object->GetType() != CQNLObject::kPtCloud ||
            std::find(temporaries.begin(), temporaries.end(), object) != temporaries.end()) {
            converted.push_back(object);
            continue;
        }
        auto* cloud = new CObjPtCloud();
        *cloud = *static_cast<CObjPtCloud*>(object);
        cloud->m_nScanId = object->m_nScanId;
        converted.push_back(cloud);
        temporaries.push_back(cloud);
    }
}

} // namespace

// Works in two passes: point clouds become record clouds, then the record clouds of the document
// are copied. For a point cloud A, a record cloud B and a mesh C, converted holds a new cloud for
// A, a copy of B and C itself, and temporaries holds the first two.
void CQNLMultiMatching::ConvertPointClouds(const std::vector<CQNLObject*>& objects, std::vector<CQNLObject*>& converted,
                                           std::vector<CQNLObject*>& temporaries)
{
    CQNLEditFunc edit;
    std::vector<CQNLObject*> records;
    ConvertObjects<CObjPointCloud>(17, objects, records, temporaries, [&](CObjPointCloud* source, CObjPtCloud* cloud) {
        edit.CopyPointCloudToPtCloud(source, cloud);
    });
    CopyRecordClouds(records, converted, temporaries);
}

// The same two passes for meshes, each replaced by a cloud of its vertices. Objects of type 17
// pass through unchanged here.
void CQNLMultiMatching::ConvertMeshes(const std::vector<CQNLObject*>& objects, std::vector<CQNLObject*>& converted,
                                      std::vector<CQNLObject*>& temporaries)
{
    CQNLEditFunc edit;
    std::vector<CQNLObject*> records;
    ConvertObjects<CObjTriMesh>(2, objects, records, temporaries, [&](CObjTriMesh* source, CObjPtCloud* cloud) {
        edit.CopyMeshVerticesToPtCloud(source, cloud);
    });
    CopyRecordClouds(records, converted, temporaries);
}

void CQNLMultiMatching::AddTransformedPtCloud(CObjPtCloud* cloud, const float* translation, const float* rotation,
                                              const std::string& group)
{
    auto* copy = new CObjPtCloud();
    copy->m_Points.reserve(cloud->m_Points.size());
    m_pDoc->AddObject(cloud, copy, 0);
    copy->SetGroupName(group);
    // Only the lowest bit is taken from the source; the other bits stay as the copy has them.
    // Example: copy 6 and source 3 give 7.
    copy->m_DisplayFlags = static_cast<unsigned char>((copy->m_DisplayFlags & ~1u) | (cloud->m_DisplayFlags & 1u));
    for (const CQNLPt& p : cloud->m_Points) {
        // Starting from the whole point keeps the members that are not overwritten below. It also
        // gives Move and Turn a target separate from their input.
        CQNLPt q = p;
        Move(rotation, translation, &p.x, &q.x);
        if (cloud->m_bHasNormals)
            Turn(rotation, &p.nx, &q.nx);
        // The points of the copy get one uniform grey in place of their own colours; the source is
        // not changed.
        q.colour = 0xC0C0C0;
        copy->m_Points.push_back(q);
    }
    copy->m_bHasNormals = cloud->m_bHasNormals;
    // The object entered the document while still empty, so its box can only be computed now that
    // the points are in.
    copy->CalcBoundingBox();
}

void CQNLMultiMatching::AddTransformedTriMesh(CObjTriMesh* mesh, const float* translation, const float* rotation,
                                              const std::string& group)
{
    auto* copy = new CObjTriMesh();
    m_pDoc->AddObject(mesh, copy, 0);
    copy->SetGroupName(group);
    copy->m_Points.reserve(mesh->m_Points.size());
    // The points are appended in the order of the source, so a point has the same index in the
    // copy as in the original mesh.
    for (const CQNLPt& p : mesh->m_Points) {
        CQNLPt q = p;
        Move(rotation, translation, &p.x, &q.x);
        Turn(rotation, &p.nx, &q.nx);
        q.colour = 0xC0C0C0;
        copy->m_Points.push_back(q);
    }
    copy->m_Triangles.reserve(mesh->m_Triangles.size());
    for (const CQNLMeshTri& T : mesh->m_Triangles) {
        CQNLMeshTri U = T;
        // The triangles carry normals of their own, which have to turn with the mesh just like
        // those of the points.
        Turn(rotation, &T.nx, &U.nx);
        U.flag = 0;
        copy->m_Triangles.push_back(U);
    }
    copy->CopyTexture(mesh);
    copy->CalcBoundingBox();
}

void CQNLMultiMatching::AddTransformedPointCloud(CObjPointCloud* cloud, const float* translation,
                                                 const float* rotation, const std::string& group)
{
    auto* copy = new CObjPointCloud(0, true);
    m_pDoc->AddObject(cloud, copy, 0);
    copy->SetGroupName(group);
    // Only the coordinates are carried over for this kind of cloud, point by point through its
    // access methods.
    for (int i = 0; i < cloud->GetNumPoints(); ++i) {
        float p[3], q[3];
        cloud->GetPoint(i)->GetCoords(p[0], p[1], p[2]);
        Move(rotation, translation, p, q);
        copy->AddPoint(q[0], q[1], q[2]);
    }
    copy->CalcBoundingBox();
}

// Adds a moved copy of the object to the document, in the given group. Types other than 1, 2 and
// 17 are passed over without a copy or a message.
void CQNLMultiMatching::AddTransformedObject(CQNLObject* object, const float* transform12, const std::string& group)
{
    float R[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            R[3 * r + c] = transform12[3 * c + r];
    const float* t = transform12 + 9;
    switch (object->GetType()) {
    case 1:
        AddTransformedPtCloud(static_cast<CObjPtCloud*>(object), t, R, group);
        break;
    case 2:
        AddTransformedTriMesh(static_cast<CObjTriMesh*>(object), t, R, group);
        break;
    case 17:
        AddTransformedPointCloud(static_cast<CObjPointCloud*>(object), t, R, group);
        break;
    default:
        break;
    }
}

int CQNLMultiMatching::MatchClouds(const std::vector<CQNLObject*>& objects, float searchRadiusFactor,
                                   float toleranceFactor, int sampleSize, int preset, int minPairs, int fixedIndex)
{
    return MatchObjects(objects, searchRadiusFactor, toleranceFactor, sampleSize, preset, minPairs, fixedIndex, false);
}

// Differs from MatchClouds only in the last argument: here meshes are matched as clouds of their
// vertices, there point clouds are converted and meshes are handed on as they are.
int CQNLMultiMatching::MatchMeshes(const std::vector<CQNLObject*>& objects, float searchRadiusFactor,
                                   float toleranceFactor, int sampleSize, int preset, int minPairs, int fixedIndex)
{
    return MatchObjects(objects, searchRadiusFactor, toleranceFactor, sampleSize, preset, minPairs, fixedIndex, true);
}

// Matches copies of the objects and, on success, adds moved copies to the document as one undo
// step. Returns 0 on success, -3 for fewer than two objects, or the negative result of
// UniversalMatching. A fixedIndex out of range falls back to the first object.
int CQNLMultiMatching::MatchObjects(const std::vector<CQNLObject*>& objects, float searchRadiusFactor,
                                    float toleranceFactor, int sampleSize, int preset, int minPairs, int fixedIndex,
                                    bool meshesAsVertices)
{
    const int n = static_cast<int>(objects.size());
    if (n < 2)
        return -3;
    if (fixedIndex < 0 || fixedIndex >= n)
        fixedIndex = 0;
    QnlUI().BeginWaitCursor();
    // The ids are reset before the conversion, because the temporary clouds take over the id of
    // their source.
    if (!m_bKeepMasks)
        for (CQNLObject* object : objects)
            object->m_nScanId = 0;
    m_pMonitor->Log(m_bSingleProjections ? "\n***Matching using single projections\n"
                                         : "\n***Matching using multiple projections\n");
    std::vector<CQNLObject*> converted, temporaries;
    if (meshesAsVertices) {
        ConvertMeshes(objects, converted, temporaries);
        // With normals on every converted cloud, the caller's tolerance factor is replaced by -1.
        // A single object without them, or one that is not a record cloud, leaves the caller's
        // value in force.
        if (std::all_of(converted.begin(), converted.end(), [](CQNLObject* o) {
                return o->GetType() == 1 && static_cast<CObjPtCloud*>(o)->m_bHasNormals;
            }))
            toleranceFactor = -1.0f;
    } else {
        ConvertPointClouds(objects, converted, temporaries);
    }
    // The fixed object first, the others after it in their order.
    std::vector<CQNLObject*> ordered{converted[fixedIndex]};
    // Notes where each object ended up in ordered; the fixed object keeps the initial 0. Example:
    // three objects with fixedIndex 1 give the order 1, 0, 2 and the positions {1, 0, 2}.
    std::vector<int> position(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        if (i == fixedIndex)
            continue;
        position[i] = static_cast<int>(ordered.size());
        ordered.push_back(converted[i]);
    }
    if (m_bShowProgress)
        HideObjects(objects);
    const int timer = m_pMonitor->StartTimer();
    std::vector<float> transforms(12 * static_cast<size_t>(n));
    float averageDistance = 0.0f;
    int averagePairs = 0;
    const int result = UniversalMatching(ordered, searchRadiusFactor, toleranceFactor, sampleSize, preset, minPairs,
                                         m_bShowProgress, m_bVerbose, transforms.data(), averageDistance, averagePairs);
    // Freed before the result is tested, so that both ways out are covered. From here on converted
    // and ordered hold dangling pointers; the code below uses only objects, position and
    // transforms.
    for (CQNLObject* temporary : temporaries)
        delete temporary;
    if (m_bShowProgress)
        QnlProgress().SetProgress(0);
    if (result < 0) {
        // Nothing changed: the previous undo step stays as it was.
        if (m_bShowProgress)
            RestoreObjects(objects);
        QnlUI().EndWaitCursor();
        return result;
    }
    m_pMonitor->LogElapsed(timer, "Matching Time");
    m_pDoc->m_Undo.Begin("Matching");
    // The transforms lie in matching order, 12 floats each, and position leads back to the order
    // of objects. In the example above, objects[0] has position 1 and takes the floats 12 to 23.
    for (int i = 0; i < n; ++i)
        AddTransformedObject(objects[i], &transforms[12 * static_cast<size_t>(position[i])], "Matched");
    // Comes after the copies have been added, so that the redraw in RestoreObjects already shows
    // them.
    if (m_bShowProgress)
        RestoreObjects(objects);
    QnlUI().EndWaitCursor();
    return 0;
}
