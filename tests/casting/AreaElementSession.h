#pragma once
// The area element dialogs on the real scan. The border of an area is a closed loop on the
// model; the edentulous gap of upper_gap_16k (its missing second molar) has its ridge crest about
// (-24.5, -26) in the session's frame (teeth down), so the retention area's border circles it.
// The dialogs are reached as the user reaches them: the command opens the curve definition,
// which is given the border and accepts it, and its follow-up opens the element dialog.

#include <utility>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/casting/ConstructionSession.h"
#include "tools/curves/CPreplineDlg.h"

class AreaElementSession : public ConstructionSession {
protected:
    static constexpr float kGapX = -24.5f, kGapY = -26.0f;

    // A closed border of the radius about the gap's ridge, on the model.
    CObjPtCloud GapBorder(float radius = 3.5f) { return ArcOnModel(kGapX, kGapY, radius, 360.0f); }

    // The command (33628 retention area, 33634 occlusal rest) opens the curve definition; it is
    // given the closed border and accepts it. The element dialog it opens, or null.
    template <class Dlg>
    Dlg* OpenThroughCommand(unsigned command, const CObjPtCloud& border)
    {
        EXPECT_TRUE(Doc().OnCommand(command));
        auto* curve = dynamic_cast<CPreplineDlg*>(QnlActiveElement());
        if (!curve || !curve->m_pLine) {
            ADD_FAILURE() << "no curve definition for command " << command;
            return nullptr;
        }
        curve->m_pLine->m_Points = border.m_Points;
        curve->m_pLine->CalcBoundingBox();
        curve->m_bLineEndsOpen = false;
        curve->OnOK();
        return OpenDialog<Dlg>();
    }

    // A field typed wrongly and the message OK gives for it.
    struct RefusedField {
        int id;
        const char* typed;
        const char* message;
    };
    // For each case: the fields set to the valid texts, the case's field typed, OK; the one
    // message comes and the dialog stays open.
    void ExpectOkRefuses(CInteractionDlg& dlg, const std::vector<std::pair<int, const char*>>& valid,
                         const std::vector<RefusedField>& cases)
    {
        for (const RefusedField& c : cases) {
            SCOPED_TRACE(c.typed);
            for (const auto& [id, text] : valid)
                dlg.UserSetText(id, text);
            dlg.UserSetText(c.id, c.typed);
            HeadlessUI().Reset();
            dlg.UserClick(IDOK);
            ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
            EXPECT_EQ(HeadlessUI().m_Messages[0], c.message);
            EXPECT_EQ(QnlActiveElement(), &dlg);
        }
        for (const auto& [id, text] : valid)
            dlg.UserSetText(id, text);
    }

    // The pixel of a model point in the view.
    std::pair<int, int> Pixel(const float* p)
    {
        int x = 0, y = 0;
        View().MakeCurrent();
        View().m_OpenGLFunc.Project(p[0], p[1], p[2], x, y);
        return {x, y};
    }
    // The model point first met from below at (x, y).
    bool SurfaceBelow(float x, float y, float* hit)
    {
        m_pModel->UpdateMeshGrid(3 * m_pModel->GetAverageEdgeLength());
        float box[6];
        m_pModel->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        const float from[3] = {x, y, box[4] - 20}, up[3] = {0, 0, 1};
        int triangle = -1;
        m_pModel->GetMeshGrid()->FirstHitOnRay(from, up, triangle, hit);
        return triangle >= 0;
    }
};
