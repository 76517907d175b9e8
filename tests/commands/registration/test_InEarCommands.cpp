// The in-ear scan commands through the dispatcher on a synthetic bent tube: Preprocess into a
// band mesh moved by the scan's placement, Align by translation along the view direction,
// Align Meta with a failing middle scan, and Best-Fit Matching.

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "registration/inear/CQNLInEarFunc.h"
#include "tests/commands/meshing/CloudCommandFixture.h"
#include "tests/support/InEarScan.h"

namespace {

constexpr int kPreprocess = 33402;
constexpr int kAlign = 33403;
constexpr int kAlignMeta = 33421;
constexpr int kBestFit = 33428;

class InEarCommands : public CloudCommandFixture {
protected:
    // The preprocessed tube (a band through its three rings), its reference vector along z.
    static CObjTriMesh Tube()
    {
        CObjPtCloud scan;
        MakeInEarScan(scan);
        const float up[3] = {0, 0, 1};
        scan.SetReferencePoint(up);
        CObjTriMesh mesh;
        EXPECT_EQ(CQNLInEarFunc().PreprocessScan(&scan, &mesh), 0);
        return mesh;
    }
    CObjTriMesh* AddShifted(const CObjTriMesh& mesh, const char* name, float dx, float dy, float dz)
    {
        auto* moved = new CObjTriMesh(mesh);
        for (CQNLPt& p : moved->m_Points)
            p.x += dx, p.y += dy, p.z += dz;
        moved->DropDerivedData();
        moved->CalcNormals();
        moved->CalcBoundingBox();
        moved->SetName(name);
        Doc().AddObject(nullptr, moved, 0);
        const float up[3] = {0, 0, 1};
        moved->SetReferencePoint(up);
        return moved;
    }
    static float MeanOffset(const CObjTriMesh& a, const CObjTriMesh& b, int axis)
    {
        double sum = 0;
        for (size_t i = 0; i < a.m_Points.size(); ++i)
            sum += (&a.m_Points[i].x)[axis] - (&b.m_Points[i].x)[axis];
        return static_cast<float>(sum / static_cast<double>(a.m_Points.size()));
    }
    CObjTriMesh* Named(const std::string& name, const std::string& group)
    {
        for (CQNLObject* o : Objects())
            if (o->GetName() == name && o->GetGroupName() == group)
                return dynamic_cast<CObjTriMesh*>(o);
        return nullptr;
    }
};

} // namespace

TEST_F(InEarCommands, PreprocessMeshesTheScanWhereItsPlacementPutsIt)
{
    CObjPtCloud tube;
    MakeInEarScan(tube);
    const float R[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1}; // a quarter turn about z
    const float t[3] = {1, 2, 3};
    const float view[3] = {1, 0, 0};
    tube.SetRotation(R);
    tube.SetTranslation(t);
    CObjPtCloud* scan = Add(tube, "ear");
    scan->SetReferencePoint(view);
    // Two rings only: the scan is passed over, named in the log and in a message.
    CObjPtCloud two;
    for (int i = 0; i < 600; ++i)
        two.AddPoint(tube.m_Points[static_cast<size_t>(i)]);
    two.m_nScanId = tube.m_nScanId;
    CObjPtCloud* bad = Add(two, "two");

    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Preprocess InEar");
        d.UserClick(IDOK);
    });
    RunOn(kPreprocess, {scan, bad});
    EXPECT_TRUE(m_pLog->Has("Error preprocessing two")) << m_pLog->Text();
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error preprocessing two"});
    const std::vector<CObjTriMesh*> meshes = InGroup("Preprocessed");
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->GetDisplayMode(), 12);
    EXPECT_GT(meshes[0]->GetNumTriangles(), 1500);
    // The top ring (z = 0) lands at z = 3, turned about z; the viewing direction turns along.
    float box[6];
    meshes[0]->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[5], 3.0f, 0.01f);
    EXPECT_NEAR(box[4], -1.0f, 0.01f);
    float turned[3];
    meshes[0]->GetReferencePoint(turned);
    EXPECT_NEAR(turned[0], 0.0f, 1e-6f);
    EXPECT_NEAR(turned[1], 1.0f, 1e-6f);
    EXPECT_EQ(UndoText(), "Undo Preprocess InEar\tCtrl+Z");
}

TEST_F(InEarCommands, AlignShiftsAlongTheViewOnlyOrSaysItFailed)
{
    const CObjTriMesh tube = Tube();
    AddShifted(tube, "reference", 0, 0, 0);
    CObjTriMesh* scan = AddShifted(tube, "scan", 0, 0, 0.5f);
    // The one other mesh is taken as the reference at once.
    RunOn(kAlign, {scan});
    CObjTriMesh* aligned = Named("scan", "Aligned");
    ASSERT_NE(aligned, nullptr) << (HeadlessUI().m_Messages.empty() ? "" : HeadlessUI().m_Messages.back());
    EXPECT_NEAR(MeanOffset(*aligned, tube, 2), 0.0f, 0.02f) << "the 0.5 mm along the view are undone";
    EXPECT_NEAR(MeanOffset(*aligned, tube, 0), 0.0f, 1e-4f) << "a translation only";
    EXPECT_EQ(UndoText(), "Undo Align InEar-Scan\tCtrl+Z");

    // References far off the view's rays: no pair, the scan stays.
    CObjTriMesh* far = AddShifted(tube, "far", 0, 50, 0);
    RunOn(kAlign, {aligned});
    Choose("Select Aligneds", {far});
    ASSERT_FALSE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(HeadlessUI().m_Messages.back(), "Error aligning scan");
    EXPECT_NE(Doc().m_Objects.FindById(aligned->GetId()), nullptr);

    // A scan lying on its reference (but for a twentieth of a micrometre) is where the alignment
    // would put it: that is told, and no copy of it and no undo step is added.
    CObjTriMesh* onReference = AddShifted(tube, "on reference", 0, 0, 0.00005f);
    const size_t objects = Objects().size();
    const std::string undo = UndoText();
    RunOn(kAlign, {onReference});
    Choose("Select Aligneds", {Named("reference", "")});
    ASSERT_FALSE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(HeadlessUI().m_Messages.back(),
              "on reference is already aligned: aligning it would move it by no more than 0.0001 mm");
    EXPECT_EQ(Objects().size(), objects);
    EXPECT_EQ(UndoText(), undo);
}

TEST_F(InEarCommands, AlignMetaChainsPastAFailedScan)
{
    const CObjTriMesh tube = Tube();
    CObjTriMesh* first = AddShifted(tube, "first", 0, 0, 0);
    CObjTriMesh* lost = AddShifted(tube, "lost", 0, 60, 0);
    CObjTriMesh* third = AddShifted(tube, "third", 0, 0, 0.4f);
    RunOn(kAlignMeta, {first, lost, third});
    EXPECT_TRUE(m_pLog->Has("Error aligning lost\n")) << m_pLog->Text();
    CObjTriMesh* aligned = Named("third", "Aligned");
    ASSERT_NE(aligned, nullptr) << m_pLog->Text();
    EXPECT_NEAR(MeanOffset(*aligned, tube, 2), 0.0f, 0.02f) << "aligned onto the first scan";
    EXPECT_NE(Doc().m_Objects.FindById(first->GetId()), nullptr) << "the first scan stays";
    EXPECT_NE(Doc().m_Objects.FindById(lost->GetId()), nullptr) << "the failed scan stays";
    EXPECT_EQ(Doc().m_Objects.FindById(third->GetId()), nullptr) << "replaced by its copy";
    EXPECT_EQ(UndoText(), "Undo Meta-Align InEar-Scans\tCtrl+Z");
    Doc().OnUndo();
    EXPECT_NE(Doc().m_Objects.FindById(third->GetId()), nullptr);
    EXPECT_EQ(Named("third", "Aligned"), nullptr);
}

TEST_F(InEarCommands, BestFitMatchingMatchesAllScansOrChangesNothing)
{
    const CObjTriMesh tube = Tube();
    CObjTriMesh* a = AddShifted(tube, "a", 0, 0, 0);
    CObjTriMesh* b = AddShifted(tube, "b", 0.15f, -0.1f, 0.1f);
    RunOn(kBestFit, {a, b});
    CObjTriMesh* matchedA = Named("a", "Matched");
    CObjTriMesh* matchedB = Named("b", "Matched");
    ASSERT_NE(matchedA, nullptr);
    ASSERT_NE(matchedB, nullptr);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(MeanOffset(*matchedB, *matchedA, axis), 0.0f, 0.03f) << axis;
    EXPECT_EQ(UndoText(), "Undo Matching\tCtrl+Z");

    // Scans that do not overlap: the matching fails and nothing changes.
    CObjTriMesh* c = AddShifted(tube, "c", 0, 80, 0);
    const size_t before = Objects().size();
    RunOn(kBestFit, {matchedA, c});
    EXPECT_EQ(Objects().size(), before);
    EXPECT_EQ(Named("c", "Matched"), nullptr);
}
