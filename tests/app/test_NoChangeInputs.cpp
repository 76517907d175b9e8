// Commands given an input they can change nothing with, on every shared scan through the
// dispatcher: a wax-up aligned onto its identical copy, a cloud smoothed with a radius or limit
// of 0 or the smallest radius its field takes, a cloud sampled at the smallest radius, a mesh of
// one part split. Each says so: a message, no object added, none changed and no undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commands/geometry/SameSurface.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "platform/CQNLNumberFields.h"
#include "platform/StrFormat.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/SectionContours.h"

namespace {

// What a case starts on: the scan with its copy offered in stage 2, the point list of the
// scan's vertices, or the largest part of the scan alone (one part).
enum class EInput { kScanOntoCopy, kPointList, kOnePart };

// A field set before OK: lowest, the lowest value its range takes; otherwise value.
struct CFieldValue {
    int id;
    bool lowest;
    double value;
};

struct CNoChangeCase {
    int command;
    const char* what;
    EInput input;
    std::vector<CFieldValue> fields;
};

const CNoChangeCase kCases[] = {
    {33344, "Align Wax-Up onto an identical copy", EInput::kScanOntoCopy, {}},
    {33151, "Velt Smooth Cloud, radius 0", EInput::kPointList, {{1359, false, 0.0}}},
    {33151, "Velt Smooth Cloud, limit 0", EInput::kPointList, {{1357, false, 0.0}}},
    {33238, "Plenk Smooth Cloud, radius 0", EInput::kPointList, {{1359, false, 0.0}}},
    {33238, "Plenk Smooth Cloud, limit 0", EInput::kPointList, {{1357, false, 0.0}}},
    {33278, "Laplacian Smoothing (Smooth Cloud), radius 0", EInput::kPointList, {{1359, false, 0.0}}},
    {33278, "Laplacian Smoothing (Smooth Cloud), limit 0", EInput::kPointList, {{1357, false, 0.0}}},
    {33164, "Velt Sample Cloud, the smallest radius", EInput::kPointList, {{1137, true, 0}}},
    {33237, "Plenk Sample Cloud, the smallest radius", EInput::kPointList, {{1137, true, 0}}},
    {33366, "Smooth Laplace, the smallest radius", EInput::kPointList, {{1443, true, 0}}},
    {32970, "Split Meshes on one part", EInput::kOnePart, {}},
};

class NoChangeInputs : public MeshCommandFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // The largest edge-connected part of the scan, as a mesh of the document.
    CObjTriMesh* AddLargestPart(const CObjTriMesh& scan)
    {
        CObjTriMesh copy = scan;
        std::vector<CObjTriMesh*> parts;
        CQNLMeshFunc().SplitIntoParts(&copy, parts);
        std::sort(parts.begin(), parts.end(),
                  [](const CObjTriMesh* a, const CObjTriMesh* b) { return a->GetNumTriangles() > b->GetNumTriangles(); });
        if (parts.empty())
            return nullptr;
        for (size_t i = 1; i < parts.size(); ++i)
            delete parts[i];
        CObjTriMesh* part = parts.front();
        part->CalcNormals();
        part->CalcBoundingBox();
        part->SetName("Part");
        Doc().AddObject(nullptr, part, 0);
        return part;
    }
    // Every dialog of the run: the "Keep old data" box on, the case's fields set, then OK.
    static void Answer(const CNoChangeCase& c)
    {
        for (int i = 0; i < 4; ++i)
            HeadlessDialogs().m_ModalScript.push_back([&c](CQNLDialog& d) {
                for (int id : {1015, 1087})
                    if (d.HasControl(id) && !d.IsDlgButtonChecked(id))
                        d.UserClick(id);
                for (const CFieldValue& f : c.fields) {
                    if (!d.HasControl(f.id))
                        continue;
                    const CQNLNumberField* field = d.NumberField(f.id);
                    ASSERT_NE(field, nullptr) << "dialog " << d.GetTemplateId() << " field " << f.id;
                    d.UserSetText(f.id, StrFormat("%.15g", f.lowest ? field->lo : f.value));
                }
                d.UserClick(IDOK);
            });
    }
};

} // namespace

TEST_P(NoChangeInputs, EachCommandSaysItChangesNothingAndAddsNothing)
{
    QNL_REQUIRE_SHARED_DATA();
    for (const CNoChangeCase& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.command << " " << c.what << " on " << GetParam());
        Doc().DeleteAllObjects();
        Doc().m_Undo.Clear();
        HeadlessDialogs().m_ModalScript.clear();
        CObjTriMesh* scan = AddScan(GetParam(), "Scan");
        CQNLObject* first = scan;
        if (c.input == EInput::kScanOntoCopy)
            AddScan(GetParam(), "Copy");
        else if (c.input == EInput::kPointList)
            first = AddVertices(*scan, "Points", std::max<size_t>(1, scan->m_Points.size() / 3000));
        else {
            first = AddLargestPart(*scan);
            ASSERT_NE(first, nullptr);
            Doc().MoveObjectToUndo(scan);
            Doc().m_Undo.Clear();
        }
        const std::vector<CQNLObject*> before = Objects();
        std::vector<std::unique_ptr<CQNLObject>> copies;
        for (CQNLObject* o : before) {
            if (auto* mesh = dynamic_cast<CObjTriMesh*>(o))
                copies.emplace_back(std::make_unique<CObjTriMesh>(*mesh));
            else if (auto* cloud = dynamic_cast<CObjPtCloud*>(o))
                copies.emplace_back(std::make_unique<CObjPtCloud>(*cloud));
        }
        ASSERT_EQ(copies.size(), before.size());
        const size_t messages = HeadlessUI().m_Messages.size();
        Answer(c);
        RunOn(c.command, {first});
        if (CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog()) {
            // Stage 2: the copy.
            ASSERT_FALSE(dlg->GetListedObjects().empty());
            dlg->ChooseObjects({dlg->GetListedObjects().back()});
            dlg->OnOK();
        }
        HeadlessDialogs().m_ModalScript.clear();
        EXPECT_GT(HeadlessUI().m_Messages.size(), messages) << "the command says it changes nothing";
        if (HeadlessUI().m_Messages.size() > messages)
            std::cout << "[ message  ] " << c.command << " " << GetParam() << ": " << HeadlessUI().m_Messages.back()
                      << "\n";
        EXPECT_EQ(Objects(), before) << "no object is added or taken away";
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_TRUE(QnlSameGeometryWithin(*copies[i], *before[i], 0.0f)) << before[i]->GetName() << " is as it was";
        std::string step;
        EXPECT_NE(Doc().m_Undo.GetMenuName(step), 1) << "no undo step: " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Scans, NoChangeInputs, ::testing::ValuesIn(sections::kDentalScans), sections::ScanTestName);
