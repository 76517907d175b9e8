// "Reduce Noise" through the dispatcher: a noisy scan patch with a stray point becomes a
// denoised cloud in one undo step.

#include <gtest/gtest.h>

#include <cmath>

#include "objects/CObjPtCloud.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tools/filters/CEditReduceNoiseDlg.h"

TEST_F(MeshCommandFixture, ReduceNoiseCommandDenoisesAScanPatch)
{
    auto* scan = new CObjPtCloud;
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j) {
            CQNLPt p;
            p.x = 0.03f * i;
            p.y = 0.03f * j;
            // The height stays within 0.01 of the plane, and the j * j term makes the phase jump
            // from point to point, so neighbours differ as in noise. The stray point below sits at
            // 0.5, fifty times that, over grid point i = j = 30 (0.03 * 30 = 0.9), well inside the
            // patch.
            p.z = 0.01f * std::sin(2.7f * i + 1.9f * j * j);
            p.nz = 1;
            p.state = 50;
            scan->AddPoint(p);
        }
    CQNLPt stray;
    stray.x = stray.y = 0.9f;
    stray.z = 0.5f;
    stray.nz = 1;
    scan->AddPoint(stray);
    scan->m_bHasNormals = true;
    scan->CalcBoundingBox();
    scan->SetName("scan");
    Doc().AddObject(nullptr, scan, 0);
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Reduce Noise");
        d.UserClick(IDOK);
    });
    RunOn(33450, {scan});
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    std::vector<CObjPtCloud*> denoised;
    for (CQNLObject* o : Objects())
        if (o->GetGroupName() == "Denoised")
            denoised.push_back(dynamic_cast<CObjPtCloud*>(o));
    ASSERT_EQ(denoised.size(), 1u);
    ASSERT_NE(denoised[0], nullptr);
    // Without this lower bound the loop below would pass on an empty cloud; 3601 points went in.
    EXPECT_GT(denoised[0]->GetNumPoints(), 100);
    // The limit of 0.1 lies between the noise (0.01) and the stray point (0.5).
    for (const CQNLPt& p : denoised[0]->m_Points)
        EXPECT_LT(std::fabs(p.z), 0.1f); // the stray point is gone
    EXPECT_EQ(UndoText(), "Undo Reduce Noise\tCtrl+Z");
}
