#pragma once
// The telescopic crown wizard on a real primary crown: a tooth of the lower scan turned to look
// up (+Z) as "FixedModel", its planar margin as the accepted margin line "TelCrownPL", and the
// wizard opened through its tool entry point as the curve-definition dialog opens it.

#include <string>
#include <vector>

#include "app/dispatch/CQNLToolEntryPoints.h"
#include "casting/commands/crowns/CCastTelCrownWizardDlg.h"
#include "tests/casting/ArchTeeth.h"
#include "tests/casting/ConstructionSession.h"
#include "tests/casting/CrownFixtures.h"
#include "tests/casting/JawMargins.h"
#include "tests/support/TestSupport.h"

class TelCrownWizardSession : public ConstructionSession {
protected:
    // The model and its margin line in the document; false without the shared scans.
    bool LoadPrimaryCrown()
    {
        // The built-in defaults, not those of the profile.
        App().m_nStoreDimensions = 0;
        App().m_nPeekDefaults = 0;
        CObjTriMesh model;
        CObjPtCloud margin;
        if (!LowerScanTooth(kLowerToothColour, model, margin))
            return false;
        AddModelAndMargin(model, margin);
        return true;
    }
    // A whole jaw scan as "FixedModel" and the gum line of its first molar or of the premolar
    // next to it as "TelCrownPL"; false (reason said) when the scan or its teeth are not found.
    bool LoadJawTooth(const char* file, bool molar, std::string& reason)
    {
        App().m_nStoreDimensions = 0;
        App().m_nPeekDefaults = 0;
        JawTeeth jaw;
        if (!FindScanTeeth(file, jaw, reason))
            return false;
        const WizardTeeth teeth = MolarAndPremolarOf(jaw);
        AddModelAndMargin(jaw.model, GumLine(jaw.chain[static_cast<size_t>(molar ? teeth.molar : teeth.premolar)]));
        return true;
    }
    // The model as "FixedModel" and the margin line as the accepted "TelCrownPL", the view
    // fitted.
    void AddModelAndMargin(const CObjTriMesh& model, const CObjPtCloud& margin)
    {
        auto* fixed = new CObjTriMesh(model);
        Doc().AddObject(nullptr, fixed, 0);
        fixed->SetName("FixedModel");
        fixed->CalcBoundingBox();
        m_pModel = fixed;
        auto* line = new CObjPtCloud(margin);
        Doc().AddObject(nullptr, line, 0);
        line->SetName("TelCrownPL");
        line->SetGroupName("Defined");
        line->CalcBoundingBox();
        Fit();
    }
    // The wizard for a new crown (null when it did not open).
    CCastTelCrownWizardDlg* OpenNew()
    {
        CQNLToolRequest request{EQnlTool::kTelCrownWizard, "Telescopic Crown"};
        EXPECT_TRUE(CQNLToolEntryPoints::Get().Open(Doc(), request));
        return OpenDialog<CCastTelCrownWizardDlg>();
    }
    // A new crown in offset mode on the band page ("Lingual Band", page 3) with its band built
    // (null when the wizard did not open).
    CCastTelCrownWizardDlg* OpenNewOnBandPage()
    {
        CCastTelCrownWizardDlg* dlg = OpenNew();
        if (!dlg)
            return nullptr;
        Next(*dlg, 1);
        Next(*dlg, 2);
        EXPECT_TRUE(dlg->UserSelect(IDC_TCW_OUTER_TAB, 1));
        Next(*dlg, 3);
        EXPECT_NE(dlg->m_pLingualBand, nullptr);
        EXPECT_NE(dlg->m_pBandLine, nullptr);
        return dlg->m_nPage == 3 && dlg->m_pLingualBand && dlg->m_pBandLine ? dlg : nullptr;
    }
    // Edit Element on the element (null when no wizard opened).
    CCastTelCrownWizardDlg* OpenEdit(CQNLObject* element)
    {
        Doc().EditConstructionElement(element);
        return OpenDialog<CCastTelCrownWizardDlg>();
    }
    // Next, expecting to land on the page.
    static void Next(CCastTelCrownWizardDlg& dlg, int page)
    {
        ASSERT_TRUE(dlg.UserClick(IDC_TCW_NEXT)) << "page " << dlg.m_nPage;
        ASSERT_EQ(dlg.m_nPage, page) << (HeadlessUI().m_Messages.empty() ? "" : HeadlessUI().m_Messages.back());
    }
    // The names of the document's objects in list order.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            names.push_back(o->GetName());
        return names;
    }
    std::vector<std::string>& Messages() { return HeadlessUI().m_Messages; }
    CQNLObject* Named(const std::string& name) { return Doc().m_Objects.FindByName(name, 1); }
};
