// Every dialog of the casting program opens with values it takes. Each dialog with number fields
// (the casting number-field table) is opened as the user opens it, on a real scan with what it
// needs (a border drawn, an element, the working model), first with a first start's settings and
// then with a settings file that holds every stored value its field edits at the lowest and at
// the highest end of that field's range. Each enabled, visible number field must take the text
// it shows, each edit whose range follows the dialog must take it when left, and OK must not
// answer with a range message. The framework dialogs and the telescopic crown wizard are walked
// by their command rows (tests/app/test_FieldBoundRuns.cpp, DialogEndsWalk).
#include <iterator>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/dispatch/CQNLToolEntryPoints.h"
#include "casting/archive/CCastIO.h"
#include "casting/preparation/CCastImproveModelDlg.h"
#include "platform/CQNLNumberFields.h"
#include "platform/QnlPaths.h"
#include "platform/QnlModelessDialogs.h"
#include "platform/StrFormat.h"
#include "resources/MeshModellingIds.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/app/StoredSettingsAtEnds.h"
#include "tests/casting/CastingElementSession.h"
#include "tests/casting/CrownFixtures.h"
#include "tests/casting/PaintedMarkings.h"
#include "tests/support/OpeningValueRefusals.h"
#include "tests/support/ScanElements.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/intraoral/CIOAddPosErrorDlg.h"

namespace {

class DialogTemplateWalk : public CastingElementSession {
protected:
    // How the user opens a dialog: the steps after the scans are loaded.
    struct COpener {
        const char* name;
        std::function<void()> open;
        // OK is pressed on the tool window the opener leaves open (false: Upper Base, whose OK
        // builds the base, 20 to 40 s on this scan; its fields are checked as OK checks them).
        bool confirm = true;
        // The buttons that switch the window's mode (the operations of Finalize Casting), each
        // clicked and the fields checked again, before OK.
        std::vector<int> modes = {};
    };

    // The settings a dialog opens with: a first start's (no stored value), or every stored value
    // that a field edits at the lowest (or highest) end of that field's range.
    enum class EProfile { kFirstStart, kLowest, kHighest };
    void UseProfile(EProfile profile)
    {
        PutConstructionDefaults(App(), profile == EProfile::kFirstStart ? std::nullopt
                                       : std::optional(profile == EProfile::kLowest ? EFieldEnd::kLowest : EFieldEnd::kHighest));
    }

    // Each enabled, visible number field's refusal of the text it shows; then OK, and any range
    // message it gives. A modal dialog OK left open is closed afterwards.
    void CheckAndConfirm(const std::string& where, CQNLDialog& d, bool confirm = true)
    {
        m_Opened.insert(d.GetTemplateId());
        ConfirmNotingRefusals(where, d, m_Refused, m_nFields, confirm);
    }

    // The opener run on freshly loaded scans; the modal dialogs it opens and the tool windows it
    // leaves open are checked and confirmed, the windows that OK opens in turn too.
    void Walk(const std::string& profile, const COpener& opener)
    {
        const std::string where = profile + " " + opener.name;
        SCOPED_TRACE(where);
        HeadlessDialogs().m_ModalScript.clear();
        for (int i = 0; i < 4; ++i)
            HeadlessDialogs().m_ModalScript.push_back([this, where](CQNLDialog& d) { CheckAndConfirm(where, d); });
        opener.open();
        CQNLDialog* checked = nullptr;
        for (int i = 0; i < 3; ++i) {
            auto* window = dynamic_cast<CQNLDialog*>(QnlActiveElement());
            if (!window || window == checked)
                break;
            checked = window;
            for (int mode : opener.modes)
                if (window->IsDlgItemEnabled(mode)) {
                    window->UserClick(mode);
                    CheckAndConfirm(where + ", mode " + std::to_string(mode), *window, false);
                }
            CheckAndConfirm(where, *window, opener.confirm);
        }
        HeadlessDialogs().m_ModalScript.clear();
        Reset();
    }

    // Every window closed, the document emptied, the scans loaded again.
    void Reset()
    {
        if (auto* window = dynamic_cast<CQNLDialog*>(QnlActiveElement()))
            window->UserClick(IDCANCEL);
        QnlDestroyModelessDialogs();
        Doc().DeleteAllObjects();
        Doc().m_Undo.Clear();
        m_pModel = m_pAntagonist = nullptr;
        ASSERT_TRUE(LoadScans());
    }

    // The mesh-modelling tool on an element of the casting, walked in each of its operations
    // (its OK checks no field, each is checked as it is left; OK finishes the casting, several
    // seconds a run, so it is not pressed).
    COpener MeshModelling(const char* name, unsigned command)
    {
        return {name,
                [this, command] { OpenMeshModelling(command); },
                false,
                {std::begin(kMeshModellingModes), std::end(kMeshModellingModes)}};
    }

    std::vector<COpener> Openers()
    {
        std::vector<COpener> openers;
        // Upper Base's OK builds the base, 20 to 40 s on this scan: its fields are checked as OK
        // checks them. The lower jaw's retention area opens from Retention Offset's OK.
        for (const CElementOpener& e : ElementOpeners())
            openers.push_back({e.name, e.open, std::string(e.name) != "Upper Base"});
        std::vector<COpener> more = {
            {"Import Geometry", [this] { Doc().OnCommand(33708); }},
            {"Partial Reduction",
             [this] {
                 CObjTriMesh* plate = AddPlate(0.5f, 0.62f, "Upper Base");
                 CObjPtCloud* line = AddBorder(0.5f, 0.62f, "Line");
                 CQNLToolEntryPoints::Get().Open(Doc(), {EQnlTool::kFinCutPartialReduction, "", 0, {plate, line}});
             }},
            {"Block Out",
             [this] {
                 AddWorkModel();
                 Doc().OnCommand(33617);
             }},
            {"Set Crown Extensions",
             [this] {
                 AddWorkModel();
                 auto* improve = new CCastImproveModelDlg();
                 ASSERT_TRUE(improve->Create(CCastImproveModelDlg::IDD));
                 improve->UserClick(1630);
                 improve->OnClose();
             }},
            MeshModelling("Finalize Casting", 33648),
            MeshModelling("Edit Contact Points", 33691),
            {"Coping Options", [this] { App().OnCommand(33356); }},
            {"Velt Options", [this] { App().OnCommand(33170); }},
            {"Plenk Options", [this] { App().OnCommand(33214); }},
            {"Intraoral Options", [this] { App().OnCommand(33281); }},
            {"Dravin Options", [this] { App().OnCommand(33115); }},
            {"Add Positioning Error",
             [] {
                 CIOAddPosErrorDlg dlg;
                 dlg.m_fRotation = 20.0f;
                 dlg.m_fShift = 10.0f;
                 dlg.DoModal();
             }},
        };
        openers.insert(openers.end(), more.begin(), more.end());
        return openers;
    }

    std::set<int> m_Opened;
    std::set<std::string> m_Refused;
    int m_nFields = 0;
};

} // namespace

TEST_F(DialogTemplateWalk, EveryCastingDialogTakesWhatItOpensWithAtItsFieldsEnds)
{
    QNL_REQUIRE_SCANS();
    const std::vector<COpener> openers = Openers();
    for (const auto& [profile, name] : {std::pair{EProfile::kFirstStart, "first start"},
                                        std::pair{EProfile::kLowest, "lowest"}, std::pair{EProfile::kHighest, "highest"}}) {
        UseProfile(profile);
        for (const COpener& opener : openers)
            Walk(name, opener);
    }
    UseProfile(EProfile::kFirstStart);

    std::set<int> withFields;
    for (const CQNLNumberField& f : QnlCastingNumberFields())
        withFields.insert(f.templateId);
    withFields.insert(IDD_MESH_MODELLING);
    std::string unopened;
    for (int id : withFields)
        if (!m_Opened.count(id))
            unopened += " " + std::to_string(id);
    EXPECT_TRUE(unopened.empty()) << "dialogs with number fields the walk could not open:" << unopened;
    EXPECT_GT(m_nFields, 150);
    std::string names;
    for (const std::string& r : m_Refused)
        names += "\n  " + r;
    EXPECT_TRUE(m_Refused.empty()) << m_Refused.size() << " opening values refused:" << names;
}
