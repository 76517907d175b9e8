// Every element built from a line drawn in the curve definition, in the real program on a real
// scan ("FixedModel" is upper_gap_16k, teeth down, seen from below): a line of one point (a
// click and the right button on the same spot) and a line of 1 mm are refused at "Accept" with a
// message that says how long the line is and how long the element needs it, in mm; the curve
// definition stays open with the line, and nothing is added to the document.
#include <gtest/gtest.h>

#include <QPushButton>

#include <filesystem>
#include <regex>
#include <string>

#include "app/document/CQNLDoc.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tools/curves/CPreplineDlg.h"

namespace {

struct CLineElement {
    const char* entry;
    // The element named in the refusal.
    const char* element;
    // The curve definition's mode; 7 is opened by the element dialog's "Define".
    int mode;
    // The refusal of a closed border, else of an open line.
    bool border;
};

const CLineElement kElements[] = {
    {"Clasp", "Clasp", 7, false},
    {"Lower Base", "Lower Base", 7, false},
    {"Connector", "Connector", 7, false},
    {"Finish Line", "Finish Line", 7, false},
    {"Occlusal Rest", "Occlusal Rest", 8, true},
    {"Upper Base", "Upper Base", 4, true},
    {"Retention Area", "Retention Area", 3, true},
    {"Retention Area (Lower Jaw)", "Retention Area (Lower Jaw)", 9, true},
};

// The document's object count (the lines and previews a dialog adds aside).
int MeshCount(CQNLDoc& doc)
{
    int n = 0;
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        n += o->GetType() == CQNLObject::kTriMesh ? 1 : 0;
    return n;
}

// The text as a regular expression that matches it literally.
std::string RegexQuoted(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

} // namespace

TEST(ShortLinesInProgram, EveryLineElementRefusesALineOfOnePointAndOfOneMillimetre)
{
    const std::string upper = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(upper))
        GTEST_SKIP() << "shared scan folder absent";
    UseFreshSettingsWithOrders("qt-short-lines");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLDoc& doc = run.Doc();
    CObjTriMesh* model = OpenFixedModel(run, upper, "upper_gap_16k");
    ASSERT_NE(model, nullptr);
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView* view = ShowLeftView(run, EViewSide::kBelow);
    ASSERT_NE(view, nullptr);
    // Two surface points 1 mm apart on the palate side of the arch's middle.
    float m[6];
    model->GetBoundingBox(m[0], m[1], m[2], m[3], m[4], m[5]);
    const float x = 0.5f * (m[0] + m[1]) - 12.0f, y = 0.5f * (m[2] + m[3]);
    float a[3], b[3];
    ASSERT_TRUE(SurfacePoint(*model, x, y, true, a));
    ASSERT_TRUE(SurfacePoint(*model, x + 1.0f, y, true, b));
    ASSERT_LT(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), 1.5f) << "the two points lie 1 mm apart";
    const QPoint pa = PixelOf(*view, a), pb = PixelOf(*view, b);
    ASSERT_NE(pa, pb);
    const int meshes = MeshCount(doc);

    for (const CLineElement& e : kElements)
        for (const bool oneMillimetre : {false, true}) {
            SCOPED_TRACE(std::string(e.entry) + (oneMillimetre ? ", a line of 1 mm" : ", a line of one point"));
            ASSERT_TRUE(run.Choose(e.entry, "&Construction"));
            QApplication::processEvents();
            CInteractionDlg* element = nullptr;
            if (e.mode == 7) {
                element = dynamic_cast<CInteractionDlg*>(QnlActiveElement());
                ASSERT_NE(element, nullptr);
                QTest::mouseClick(ControlOf<QPushButton>(*element, 1626), Qt::LeftButton);
                QApplication::processEvents();
            }
            auto* curve = dynamic_cast<CPreplineDlg*>(QnlActiveElement());
            ASSERT_NE(curve, nullptr) << "the curve definition took over";
            ASSERT_EQ(curve->m_nMode, e.mode);
            QTest::mouseClick(ControlOf<QPushButton>(*curve, IDC_PL_FREEHAND), Qt::LeftButton);
            // Two clicks on one spot, or 1 mm apart.
            Click(pane, pa, Qt::LeftButton);
            Click(pane, oneMillimetre ? pb : pa, Qt::LeftButton);
            // An open line ends on its last point, a border closes on its first.
            Click(pane, e.border || !oneMillimetre ? pa : pb, Qt::RightButton);
            QApplication::processEvents();
            std::string told;
            bool shown = false;
            AcceptNextMessageBox(told, shown);
            QTest::mouseClick(ControlOf<QPushButton>(*curve, IDOK), Qt::LeftButton);
            WaitFor(shown);
            ASSERT_TRUE(shown) << "Accept refuses the line with a message";
            // How long the line is and how long it must be, in mm.
            const std::string kind = e.border ? "border" : "line";
            const std::regex said("The " + kind + " is too short for the " + RegexQuoted(e.element) + ": it is ([0-9.]+) mm " +
                                  (e.border ? "round" : "long") + "; the " + RegexQuoted(e.element) + " needs a " + kind +
                                  " of at least ([0-9.]+) mm .*\\. Draw a " + (e.border ? "larger" : "longer") + " " + kind + "\\.");
            std::smatch lengths;
            ASSERT_TRUE(std::regex_search(told, lengths, said)) << told;
            const double drawn = std::stod(lengths[1]), needed = std::stod(lengths[2]);
            if (oneMillimetre)
                EXPECT_GT(drawn, 0.5) << told;
            else
                EXPECT_EQ(drawn, 0.0) << told;
            EXPECT_GT(needed, drawn) << told;
            ASSERT_EQ(QnlActiveElement(), curve) << "the curve definition stays open with the line";
            QTest::mouseClick(ControlOf<QPushButton>(*curve, IDCANCEL), Qt::LeftButton);
            QApplication::processEvents();
            if (element) {
                ASSERT_EQ(QnlActiveElement(), element);
                QTest::mouseClick(ControlOf<QPushButton>(*element, IDCANCEL), Qt::LeftButton);
                QApplication::processEvents();
            }
            ASSERT_EQ(QnlActiveElement(), nullptr);
            EXPECT_EQ(MeshCount(doc), meshes) << "no element was added";
        }
}
