// The copying commands of the editing toolbox: Add Noise, Merge Pointclouds, Unpolygonize,
// Match Data, Flip and the Test Function. Each makes one changed copy per object it handles
// (Merge one copy of all) and adds it beside or in place of its source.
#include "geometry/editfunc/CQNLEditFunc.h"

#include <ctime>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "geometry/CQNLRandom.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"
#include "objects/primitives/CObjLine.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/editing/CEditFlipCoordsDlg.h"
#include "tools/filters/CQNLAddNoiseDlg.h"
#include "tools/parameters/CDoubleParamDlg.h"

namespace {

// Runs the toolbox commands that copy objects: a command reads its parameters from a dialog, opens
// a CQNLToolboxCommand on the document, and walks a copy of the selection. GetType picks the
// branch for an object, and the static_casts depend on that test. A branch allocates an empty
// result, a worker method fills it from the source, and AddResult takes it over. Kinds a command
// does not handle are either skipped in silence or reported with the text built here. The rows
// registered at the end connect the command ids to these methods.
std::string ObjectError(const char* operation, const CQNLObject* o)
{
    return StrFormat("Error in %s Object %s", operation, o->GetName().c_str());
}

} // namespace

void CQNLEditFunc::AddNoise(const std::vector<CQNLObject*>& selection)
{
    CQNLAddNoiseDlg dlg;
    // The keep choice starts from the toolbox-wide default, and the value left in the dialog is
    // what later goes to AddResult.
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Add Noise");
    // The list passed in may be the document's own selection, which changes as results are added,
    // so the loop walks a copy.
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* o : objects) {
        CQNLObject* result = nullptr;
        if (o->GetType() == CQNLObject::kPtCloud) {
            auto* noisy = new CObjPtCloud;
            AddNoiseToPtCloud(static_cast<CObjPtCloud*>(o), noisy, dlg.m_fDistance, dlg.m_nX, dlg.m_nY, dlg.m_nZ);
            // The flag is set here, after the noise is added, so that the copy reports normals
            // exactly when its source does. The mesh branch needs no such step.
            noisy->m_bHasNormals = static_cast<CObjPtCloud*>(o)->m_bHasNormals;
            result = noisy;
        } else if (o->GetType() == CQNLObject::kTriMesh) {
            auto* noisy = new CObjTriMesh;
            AddNoiseToTriMesh(static_cast<CObjTriMesh*>(o), noisy, dlg.m_fDistance, dlg.m_nX, dlg.m_nY, dlg.m_nZ);
            result = noisy;
        } else {
            // Other kinds, kPointCloud among them, are passed over without a message. Nothing has
            // been allocated at this point, so there is nothing to free.
            continue;
        }
        command.AddResult(o, result, dlg.m_nKeepOldData, "Noisy", true);
    }
}

// Joins the whole selection into one new object. The objects must share one type, and that type
// must be kPointCloud or kPtCloud. The type comparison comes before the question about old data,
// so a mixed selection ends before a command is opened.
void CQNLEditFunc::MergeClouds(const std::vector<CQNLObject*>& selection)
{
    // front() below needs at least one element.
    if (selection.empty())
        return;
    const std::vector<CQNLObject*> objects = selection;
    CQNLObject* first = objects.front();
    // The first object sets the type for the rest: with kPtCloud, kPtCloud, kPointCloud the third
    // one triggers the message and the method returns.
    for (const CQNLObject* o : objects)
        if (o->GetType() != first->GetType()) {
            AfxMessageBox("Incompatible types", MB_OK);
            return;
        }
    // A negative answer means the user cancelled, 0 means the sources are to go, and other values
    // keep them.
    const int keep = CQNLToolboxCommand::AskKeepOldData("Merge Clouds");
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Merge");
    CQNLObject* merged = nullptr;
    if (first->GetType() == CQNLObject::kPointCloud) {
        std::vector<CObjPointCloud*> clouds;
        for (CQNLObject* o : objects)
            clouds.push_back(static_cast<CObjPointCloud*>(o));
        auto* cloud = new CObjPointCloud(0, true);
        MergePointClouds(cloud, clouds);
        merged = cloud;
    } else if (first->GetType() == CQNLObject::kPtCloud) {
        std::vector<CObjPtCloud*> clouds;
        for (CQNLObject* o : objects)
            clouds.push_back(static_cast<CObjPtCloud*>(o));
        auto* cloud = new CObjPtCloud;
        MergePtClouds(clouds, cloud);
        merged = cloud;
    } else {
        // Objects of one unsupported kind, such as two meshes, pass the comparison above and end
        // here. merged is still null, so no result has to be released.
        AfxMessageBox(ObjectError("Merge", first), MB_OK);
        return;
    }
    // The 1 leaves first in place whatever the user chose, because the loop below moves the
    // sources to undo together. Passing keep here would have first dealt with in both places.
    command.AddResult(first, merged, 1, "Merged", true);
    if (!keep)
        for (CQNLObject* o : objects)
            command.MoveToUndo(o);
}

// Reduces a mesh or triangulated cloud to a plain point set built from its vertices; the triangles
// are not carried over.
void CQNLEditFunc::Unpolygonize(const std::vector<CQNLObject*>& selection)
{
    const int keep = CQNLToolboxCommand::AskKeepOldData("Unpolygonize");
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Unpolygonize");
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* o : objects) {
        // The result exists before the kind is known, so the branch for unsupported kinds has to
        // pass it to Fail rather than drop the pointer.
        auto* points = new CObjPtCloud;
        if (o->GetType() == CQNLObject::kTriMesh) {
            CopyMeshVerticesToPtCloud(static_cast<CObjTriMesh*>(o), points);
        } else if (o->GetType() == CQNLObject::kTriangCloud) {
            CopyTriangCloudVerticesToPtCloud(static_cast<CObjTriangCloud*>(o), points);
        } else {
            CQNLToolboxCommand::Fail(points, ObjectError("Unpolygonize", o));
            continue;
        }
        command.AddResult(o, points, keep, "Unpolygonized", false);
    }
}

// Makes a randomly moved copy of each supported object. The typed translation is a multiple of the
// object's own spacing, so one value suits objects of different scale.
void CQNLEditFunc::GenerateMatchData(const std::vector<CQNLObject*>& selection)
{
    CDoubleParamDlg dlg;
    dlg.m_Caption = "Generate Match Data";
    dlg.m_Label1 = "Translation:";
    dlg.m_Unit1 = "* avgptdist";
    dlg.m_Label2 = "Rotation angle:";
    dlg.m_Unit2 = "degrees";
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    const float factor = dlg.m_fValue1;
    const float angle = dlg.m_fValue2;
    CQNLToolboxCommand command(*m_pDoc, "Create Match Data");
    // Seeded once per run, before the loop. Seeding inside the loop would restart the same
    // sequence for objects handled within the same second.
    QnlSrand(static_cast<unsigned>(std::time(nullptr)));
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* o : objects) {
        CQNLObject* result = nullptr;
        if (o->GetType() == CQNLObject::kPtCloud) {
            auto* cloud = static_cast<CObjPtCloud*>(o);
            auto* moved = new CObjPtCloud;
            // The translation is scaled to a length before the call: an average distance of 0.5
            // and a factor of 2 give 1.0. The angle is passed on as typed, in degrees.
            RandomMovePtCloud(cloud, moved, cloud->GetAvgPointDistance() * factor, angle);
            result = moved;
        } else if (o->GetType() == CQNLObject::kTriMesh) {
            auto* mesh = static_cast<CObjTriMesh*>(o);
            auto* moved = new CObjTriMesh;
            // A mesh is measured by its average edge length instead of a point distance.
            RandomMoveTriMesh(mesh, moved, mesh->GetAverageEdgeLength() * factor, angle);
            result = moved;
        } else if (o->GetType() == CQNLObject::kPointCloud) {
            auto* cloud = static_cast<CObjPointCloud*>(o);
            auto* moved = new CObjPointCloud(0, true);
            RandomMovePointCloud(cloud, moved, cloud->GetAvgPointDistance() * factor, angle);
            result = moved;
        } else {
            // No result has been allocated for this kind, hence the null. The loop goes on with
            // the next object.
            CQNLToolboxCommand::Fail(nullptr, ObjectError("Create Match Data", o));
            continue;
        }
        command.AddResult(o, result, dlg.m_nKeepOldData, "Match Data", true);
    }
}

void CQNLEditFunc::FlipCoordinates(const std::vector<CQNLObject*>& selection)
{
    CEditFlipCoordsDlg dlg;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Flip");
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* o : objects) {
        CQNLObject* result = nullptr;
        if (o->GetType() == CQNLObject::kPtCloud) {
            auto* flipped = new CObjPtCloud;
            FlipPtCloud(static_cast<CObjPtCloud*>(o), flipped, dlg.m_nX, dlg.m_nY, dlg.m_nZ);
            flipped->m_bHasNormals = static_cast<CObjPtCloud*>(o)->m_bHasNormals;
            result = flipped;
        } else if (o->GetType() == CQNLObject::kTriMesh) {
            auto* flipped = new CObjTriMesh;
            // The mesh version takes yes/no flags, so 1, 0, 0 from the dialog becomes true, false,
            // false. The point set and line versions receive the dialog's numbers unchanged.
            FlipTriMesh(static_cast<CObjTriMesh*>(o), flipped, dlg.m_nX == 1, dlg.m_nY == 1, dlg.m_nZ == 1);
            result = flipped;
        } else if (o->GetType() == CQNLObject::kLine) {
            auto* flipped = new CObjLine(0);
            FlipLine(static_cast<CObjLine*>(o), flipped, dlg.m_nX, dlg.m_nY, dlg.m_nZ);
            result = flipped;
        } else {
            continue;
        }
        command.AddResult(o, result, dlg.m_nKeepOldData, "Flipped", true);
    }
}

// Resamples point sets as closed polylines and rebuilds meshes; other kinds are skipped. The
// results get a fixed point size and colour so that they stand out from their sources.
void CQNLEditFunc::TestFunction(const std::vector<CQNLObject*>& selection)
{
    const int keep = CQNLToolboxCommand::AskKeepOldData("Test function", 1);
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Function");
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* o : objects) {
        CQNLObject* result = nullptr;
        if (o->GetType() == CQNLObject::kPtCloud) {
            auto* resampled = new CObjPtCloud;
            if (ResampleClosedPolylineBySpline(static_cast<CObjPtCloud*>(o), resampled) < 0) {
                CQNLToolboxCommand::Fail(resampled, "Failed!");
                // A failed resampling ends the whole run, so the objects after this one are not
                // processed. The other commands here go on with the next object instead.
                return;
            }
            result = resampled;
        } else if (o->GetType() == CQNLObject::kTriMesh) {
            auto* rebuilt = new CObjTriMesh;
            RebuildMeshWelded(static_cast<CObjTriMesh*>(o), rebuilt);
            result = rebuilt;
        } else {
            continue;
        }
        command.AddResult(o, result, keep, "Altered", false);
        // The result is still used after it was handed over, so the pointer must stay valid past
        // AddResult.
        result->SetPointSize(3.0f);
        result->SetColor(255);
    }
}

// A row joins a numeric command id to a method and names the argument it receives, here the
// objects chosen in the first stage. The ids must agree with those the user interface sends.
static void RegisterEditFuncCopyRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    rows.Register(32918, QnlDirectRow(QnlRowCall("CQNLEditFunc::AddNoise", {kStage1}, &CQNLEditFunc::AddNoise)));
    // Merge runs only with at least two objects chosen.
    rows.Register(32841, QnlDirectRow(QnlRowCall("CQNLEditFunc::MergeClouds", {kStage1}, &CQNLEditFunc::MergeClouds), true));
    rows.Register(32929, QnlDirectRow(QnlRowCall("CQNLEditFunc::Unpolygonize", {kStage1}, &CQNLEditFunc::Unpolygonize)));
    rows.Register(32931,
                  QnlDirectRow(QnlRowCall("CQNLEditFunc::GenerateMatchData", {kStage1}, &CQNLEditFunc::GenerateMatchData)));
    rows.Register(33241,
                  QnlDirectRow(QnlRowCall("CQNLEditFunc::FlipCoordinates", {kStage1}, &CQNLEditFunc::FlipCoordinates)));
    rows.Register(33515, QnlDirectRow(QnlRowCall("CQNLEditFunc::TestFunction", {kStage1}, &CQNLEditFunc::TestFunction)));
}

// Constructing this object during static initialisation is what announces the rows. Nothing else
// refers to it, so it looks unused, but without it the commands above would have no rows.
static const CQNLCommandSource kEditFuncCopyRows(RegisterEditFuncCopyRows);
