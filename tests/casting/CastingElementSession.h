#pragma once
// The construction session with what the later casting windows need beside the scans: plates of
// the model as elements of the casting, a loop drawn about a plate, the working model with its
// insertion direction, the mesh-modelling tool opened on an element, and a program folder whose
// library archive holds one tooth (as Library Tooth needs).

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/dispatch/CQNLToolEntryPoints.h"
#include "casting/archive/CCastIO.h"
#include "casting/commands/common/CCastOKBaseDlg.h"
#include "casting/commands/construction/CCastOccRestDlg.h"
#include "casting/commands/construction/CCastRetentionAreaDlg.h"
#include "casting/commands/construction/CCastRetentionOffsetDlg.h"
#include "objects/CObjPtCloud.h"
#include "platform/QnlPaths.h"
#include "resources/MeshModellingIds.h"
#include "tests/casting/AreaElementSession.h"
#include "tests/casting/CrownFixtures.h"
#include "tests/casting/PaintedMarkings.h"
#include "tests/support/ScanElements.h"
#include "tests/support/TriMeshFixtures.h"

class CastingElementSession : public AreaElementSession {
protected:
    void SetUp() override
    {
        AreaElementSession::SetUp();
        m_Folder = TestTempDir("casting-element-session");
        SetQnlProgramFolder(m_Folder);
        CObjTriMesh tooth;
        MakeLibraryTooth(tooth, 3.5f, 3.0f, 4.5f);
        ASSERT_TRUE(WriteLibraryArchive(m_Folder, CCastIO::kDefaultLibraryPassword,
                                        {{"A6-T2S-11-V01.lit", LitRecord(tooth)}}));
    }
    void TearDown() override
    {
        SetQnlProgramFolder({});
        AreaElementSession::TearDown();
    }

    // A plate of the model about its box's fraction (fx, fy) as an element of the casting.
    CObjTriMesh* AddPlate(float fx, float fy, const char* name)
    {
        const CQNLPt& p = NearestPoint(fx, fy);
        const float centre[3] = {p.x, p.y, p.z};
        auto* plate = new CObjTriMesh;
        EXPECT_EQ(MakeScanElement(*m_pModel, centre, centre, 3.0f, 0.8f, 0.2f, *plate), 0);
        Doc().AddObject(nullptr, plate, 0);
        plate->SetName(name);
        plate->SetGroupName("CastConst");
        return plate;
    }
    // The model's vertex nearest to its box's fraction (fx, fy) seen along z.
    const CQNLPt& NearestPoint(float fx, float fy)
    {
        const auto [x, y] = BoxPlace(*m_pModel, fx, fy);
        const CQNLPt* nearest = &m_pModel->m_Points.front();
        for (const CQNLPt& p : m_pModel->m_Points)
            if (std::hypot(p.x - x, p.y - y) < std::hypot(nearest->x - x, nearest->y - y))
                nearest = &p;
        return *nearest;
    }
    // A loop on the model about the plate's place, as the curve definition hands it over.
    CObjPtCloud* AddBorder(float fx, float fy, const char* name)
    {
        const CQNLPt& p = NearestPoint(fx, fy);
        auto* line = new CObjPtCloud(ArcOnModel(p.x, p.y, 1.0f, 360.0f));
        Doc().AddObject(nullptr, line, 0);
        line->SetName(name);
        return line;
    }
    // A small working model with its insertion direction, as Insertion Direction leaves them.
    void AddWorkModel()
    {
        auto* work = new CObjTriMesh;
        MakeSheet(*work, 12, 12, 0.5f);
        Doc().AddObject(nullptr, work, 0);
        work->SetName("WorkModel");
        auto* direction = new CObjPtCloud;
        CQNLPt d;
        d.nz = 1.0f;
        direction->AddPoint(d);
        Doc().AddObject(nullptr, direction, 0);
        direction->SetName("InsertionDir");
    }
    // The mesh-modelling tool (33648 Finalize Casting, 33691 Edit Contact Points) on an element.
    void OpenMeshModelling(unsigned command)
    {
        AddPlate(0.5f, 0.62f, "Upper Base");
        Doc().OnCommand(command);
    }
    // A window of the casting as the user opens it: the steps after the scans are loaded.
    struct CElementOpener {
        const char* name;
        std::function<void()> open;
    };
    // The construction and finishing windows that open on the scans, an element or a loop.
    std::vector<CElementOpener> ElementOpeners()
    {
        return {
            {"Clasp", [this] { Doc().OnCommand(33631); }},
            {"Lower Base", [this] { Doc().OnCommand(33632); }},
            {"Connector", [this] { Doc().OnCommand(33633); }},
            {"Finish Line", [this] { Doc().OnCommand(33636); }},
            {"Retention Area", [this] { OpenThroughCommand<CCastRetentionAreaDlg>(33628, GapBorder(2.5f)); }},
            {"Occlusal Rest", [this] { OpenThroughCommand<CCastOccRestDlg>(33634, GapBorder(2.5f)); }},
            {"Upper Base", [this] { OpenThroughCommand<CCastOKBaseDlg>(33630, GapBorder(2.5f)); }},
            {"Retention Offset", [this] { OpenThroughCommand<CCastRetentionOffsetDlg>(33664, GapBorder(5.0f)); }},
            {"Stabilizer",
             [this] {
                 AddPlate(0.3f, 0.5f, "Clasp");
                 AddPlate(0.7f, 0.5f, "Clasp");
                 Doc().OnCommand(33654);
             }},
            {"Library Tooth", [this] { Doc().OnCommand(33641); }},
            {"Marking Colors", [this] { Doc().OnCommand(33713); }},
            {"Retention Beads",
             [this] {
                 CObjTriMesh* plate = AddPlate(0.5f, 0.62f, "Upper Base");
                 CObjPtCloud* line = AddBorder(0.5f, 0.62f, "RetBeadsArea");
                 CQNLToolEntryPoints::Get().Open(Doc(), {EQnlTool::kRetentionBeadsDlg, "Retention Beads", 13, {plate, line}});
             }},
        };
    }

    // The operations of the mesh-modelling tool, each of which sets the fields' ranges anew.
    static constexpr int kMeshModellingModes[] = {IDC_MM_REMOVE_MATERIAL, IDC_MM_SMOOTHING, IDC_MM_APPLY_THICKNESS,
                                                  IDC_MM_ADD_MATERIAL};

    std::filesystem::path m_Folder;
};
