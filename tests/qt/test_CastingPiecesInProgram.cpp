// A casting that is what its parts message says, in the real program on the painted fixture
// (upper_gap_16k laid flat with the markings of an upper framework) and two telescopic crowns
// built for teeth 16 and 26: Automated Construction, Merge Elements, Remove Penetration against a
// closed antagonist that reaches into the casting (the message says what went, how deep and
// where) and against one that reaches nowhere (it says so, and the undo list stays as it was),
// Export Casting without and with Finalize Casting. No piece of no volume is ever listed or
// written; the parts message names every piece by its elements, numbered as Edit Element's list
// numbers them, the crowns by their teeth as Finalize Casting's list names them.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>

#include "analysis/parts/QnlPiecesOfNoVolume.h"
#include "core/model/CQNLConstructionRecord.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/io/CQNLImportData.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/qt/PaintedModelRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// The pieces of the mesh that are of no volume.
int PiecesOfNoVolume(const CObjTriMesh& mesh, size_t* pieces = nullptr)
{
    CObjTriMesh copy(mesh);
    std::vector<CObjTriMesh*> split;
    CQNLMeshFunc().SplitIntoParts(&copy, split);
    const std::vector<std::unique_ptr<CObjTriMesh>> owned(split.begin(), split.end());
    if (pieces)
        *pieces = owned.size();
    return static_cast<int>(std::count_if(owned.begin(), owned.end(), [](const auto& p) { return QnlIsPieceOfNoVolume(*p); }));
}

CObjTriMesh* Casting(CQNLDoc& doc)
{
    return dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindByNameAndGroup("FinalConstruction", "CastConst"));
}

// A telescopic crown built for the tooth list's entry, as a ball of 2.5 mm sunk half into the
// model at the fractions of its box.
void AddCrown(CQNLDoc& doc, CObjTriMesh& model, int toothIndex, float fx, float fy)
{
    const auto [x, y] = BoxPlace(model, fx, fy);
    const CObjPtCloud top = DropOntoScan(model, {{x, y}});
    ASSERT_EQ(top.GetNumPoints(), 1);
    auto* crown = new CObjTriMesh;
    MakeIcosphere(*crown, 3, 2.5f, {top.m_Points[0].x, top.m_Points[0].y, top.m_Points[0].z});
    CQNLConstructionRecord::CTelCrownHeader header;
    header.ints[3] = toothIndex;
    crown->m_ConstructionRecord.SetTelescopicCrown(header, nullptr, nullptr, nullptr, nullptr, nullptr);
    doc.AddObject(nullptr, crown, 0);
    crown->SetName("Telescopic Crown");
    crown->SetGroupName("CastConst");
}

// The message on a casting of separate parts: its text, the part count it begins with and the
// element names its part lines give, answered with Yes (then the next file dialog with path).
struct CPartsMessage {
    std::string text;
    size_t parts = 0;
    std::set<std::string> names;
    bool shown = false;
};

void AnswerPartsMessage(CPartsMessage& message, const std::string& path, bool& written)
{
    WhenModalShown([&message, path, &written](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr) << "the separate parts are named";
        message.text = box->text().toStdString();
        message.shown = true;
        std::smatch m;
        if (std::regex_search(message.text, m, std::regex("^The casting is ([0-9]+) separate parts:")))
            message.parts = std::stoul(m[1]);
        const std::regex line("    Part [0-9]+ \\([a-z]+\\): ([^\n]*)\n");
        for (auto it = std::sregex_iterator(message.text.begin(), message.text.end(), line); it != std::sregex_iterator(); ++it) {
            const std::string list = (*it)[1];
            for (size_t at = 0; at <= list.size();) {
                const size_t comma = std::min(list.find(", ", at), list.size());
                message.names.insert(list.substr(at, comma - at));
                at = comma + 2;
            }
        }
        if (!path.empty())
            AnswerFileDialog(path, written);
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
}

// Export Casting to the file: the parts message is answered, the file read back has no piece of
// no volume and as many pieces as the message counts.
void ExportAndCheck(CProgramRun& run, const std::filesystem::path& file, CPartsMessage& message)
{
    std::filesystem::remove(file);
    bool written = false;
    AnswerPartsMessage(message, file.string(), written);
    ASSERT_TRUE(run.Choose("Export Casting"));
    QApplication::processEvents();
    ASSERT_TRUE(message.shown);
    ASSERT_TRUE(written);
    EXPECT_EQ(message.text.find("0.0 mm3"), std::string::npos) << message.text;
    EXPECT_EQ(message.text.find("no element"), std::string::npos) << "every piece is named by its elements\n"
                                                                 << message.text;
    CObjTriMesh readBack;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(file.string(), &readBack), 0);
    size_t pieces = 0;
    EXPECT_EQ(PiecesOfNoVolume(readBack, &pieces), 0) << "no piece of no volume is written";
    EXPECT_EQ(pieces, message.parts) << "the file holds the parts the message names";
}

} // namespace

TEST(CastingPiecesInProgram, NoPieceOfNoVolumeIsListedOrWrittenAndEveryPieceIsNamedAsTheListsNameIt)
{
    const std::string upper = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(upper))
        GTEST_SKIP() << "shared scan folder absent";
    const std::filesystem::path folder = UsePaintedRunSettings("qt-casting-pieces");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLDoc& doc = run.Doc();
    CObjTriMesh* model = OpenGreyFixedModel(run, upper, "upper_gap_16k");
    ASSERT_NE(model, nullptr);
    PaintUpperFramework(*model);
    ASSERT_NE(TopViewOnModel(run, *model), nullptr);

    ASSERT_FALSE(RunAutomatedConstruction(run).empty()) << "Automated Construction says what it built";
    QApplication::processEvents();
    AddCrown(doc, *model, 5, 0.15f, 0.15f);
    AddCrown(doc, *model, 12, 0.85f, 0.15f);
    if (HasFatalFailure())
        return;

    // Finalize Casting's list: every element told apart, the crowns by their teeth.
    ASSERT_TRUE(run.Choose("Finalize Casting", "F&inishing"));
    CObjectSelectionDlg* pick = ShownSelectionDialog();
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(ListTexts(*pick),
              (std::vector<std::string>{"RetentionArea (CastConst) 1", "RetentionArea (CastConst) 2", "Upper Base (CastConst)",
                                        "Clasp (CastConst) 1", "Clasp (CastConst) 2", "Clasp (CastConst) 3",
                                        "Telescopic Crown (CastConst) on tooth 16", "Telescopic Crown (CastConst) on tooth 26"}));
    QTest::mouseClick(ControlOf<QPushButton>(*pick, IDCANCEL), Qt::LeftButton);
    QApplication::processEvents();

    // Merge Elements: where the retention grids graze their offsets, no sliver stays.
    ASSERT_TRUE(run.Choose("Merge Elements", "F&inishing"));
    QApplication::processEvents();
    CObjTriMesh* merged = Casting(doc);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(PiecesOfNoVolume(*merged), 0) << "the merge leaves no piece of no volume";

    // Remove Penetration against a closed antagonist, a ball reaching 1 mm into the upper base
    // from above: the message names the casting, what went, how deep and where.
    const CObjTriMesh* base = dynamic_cast<const CObjTriMesh*>(doc.m_Objects.FindByName("Upper Base", 1));
    ASSERT_NE(base, nullptr);
    const CQNLPt* top = &base->m_Points.front();
    for (const CQNLPt& p : base->m_Points)
        if (p.z > top->z)
            top = &p;
    auto* antagonist = new CObjTriMesh;
    MakeIcosphere(*antagonist, 3, 2.0f, {top->x, top->y, top->z + 1.0f});
    doc.AddObject(nullptr, antagonist, 0);
    antagonist->SetName("Antagonist");
    std::string told;
    bool shown = false;
    AcceptNextMessageBox(told, shown);
    ASSERT_TRUE(run.Choose("Remove Penetration", "F&inishing"));
    QApplication::processEvents();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(std::regex_search(told, std::regex("^Remove Penetration removed what the antagonist reaches into:\n    "
                                                   "FinalConstruction \\(CastConst\\): [0-9]+\\.[0-9]{2} mm3 removed, the "
                                                   "antagonist reached (0\\.9[0-9]|1\\.00) mm deep \\(deepest at ")))
        << told;
    ASSERT_NE(Casting(doc), merged) << "the casting lost what the antagonist reaches into";
    EXPECT_EQ(PiecesOfNoVolume(*Casting(doc)), 0);

    // The same antagonist lifted 20 mm clear of everything: it says so and changes nothing.
    for (CQNLPt& p : antagonist->m_Points)
        p.z += 20.0f;
    antagonist->DropDerivedData();
    antagonist->CalcBoundingBox();
    const CObjTriMesh* cut = Casting(doc);
    const unsigned serial = doc.m_Undo.GetStepSerial();
    std::string step;
    doc.m_Undo.GetMenuName(step);
    AcceptNextMessageBox(told, shown);
    ASSERT_TRUE(run.Choose("Remove Penetration", "F&inishing"));
    QApplication::processEvents();
    ASSERT_TRUE(shown);
    EXPECT_EQ(told.rfind("Nothing penetrates: the antagonist reaches into none of the chosen elements", 0), 0u) << told;
    EXPECT_EQ(Casting(doc), cut);
    EXPECT_EQ(doc.m_Undo.GetStepSerial(), serial) << "no undo step for nothing";
    std::string stepAfter;
    doc.m_Undo.GetMenuName(stepAfter);
    EXPECT_EQ(stepAfter, step);
    antagonist->SetVisible(0);

    // Export Casting without Finalize Casting: eight parts (the markings join nothing), each
    // named by its elements.
    CPartsMessage unfinished;
    ExportAndCheck(run, folder / "unfinished.stl", unfinished);
    EXPECT_EQ(unfinished.parts, 8u) << unfinished.text;
    EXPECT_TRUE(unfinished.names.count("Telescopic Crown (CastConst) on tooth 16")) << unfinished.text;

    // Edit Element's list after Separate Elements holds the names the message gave.
    ASSERT_TRUE(run.Choose("Separate Elements", "F&inishing"));
    QApplication::processEvents();
    ASSERT_TRUE(run.Choose("Edit Element", "&Construction"));
    pick = ShownSelectionDialog();
    ASSERT_NE(pick, nullptr);
    const std::vector<std::string> lines = ListTexts(*pick);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), unfinished.names)
        << "Edit Element's list and the parts message name the same elements the same way";
    QTest::mouseClick(ControlOf<QPushButton>(*pick, IDCANCEL), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    QApplication::processEvents();
    ASSERT_NE(Casting(doc), nullptr);

    // Finalize Casting, then Export Casting: the same, of the finished casting.
    CPartsMessage finalizing;
    bool unused = false;
    AnswerPartsMessage(finalizing, "", unused);
    ASSERT_TRUE(run.Choose("Finalize Casting", "F&inishing"));
    QApplication::processEvents();
    auto* tool = dynamic_cast<CQNLDialog*>(QnlActiveElement());
    ASSERT_NE(tool, nullptr) << "the Finalize Casting tool is open on the casting";
    QTest::mouseClick(ControlOf<QPushButton>(*tool, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    ASSERT_TRUE(finalizing.shown);
    EXPECT_EQ(finalizing.text.find("0.0 mm3"), std::string::npos) << finalizing.text;
    EXPECT_EQ(PiecesOfNoVolume(*Casting(doc)), 0);
    CPartsMessage finished;
    ExportAndCheck(run, folder / "finished.stl", finished);
    EXPECT_EQ(finished.names, finalizing.names);
}
