// "Meshing" through the dispatcher: the dialog, one mesh per cloud with normals, "Meshing
// failed!" for a cloud without, and the factor's range.

#include <gtest/gtest.h>

#include "tests/commands/meshing/CloudCommandFixture.h"
#include "tests/support/KittenCloud.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

// Runs the command on two copies of one scan that differ only in their normals flag, so one
// selection covers both success and failure. The scripted dialog first types a value that is
// refused, then a valid one, and makes sure the sources are kept before the results are counted.
constexpr int kMeshing = 33604;

class MeshingDelaunayCommand : public CloudCommandFixture {};

} // namespace

TEST_F(MeshingDelaunayCommand, KittenIsMeshedAndACloudWithoutNormalsFails)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud kitten;
    ASSERT_TRUE(LoadKittenCloud(kitten));
    CObjPtCloud bare(kitten);
    // The points stay the same and only the flag is cleared, so the flag alone makes this cloud
    // fail.
    bare.m_bHasNormals = false;
    CObjPtCloud* withNormals = Add(kitten, "kitten");
    CObjPtCloud* without = Add(bare, "bare");
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Meshing");
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_LABEL), "Search radius:");
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_UNIT), "* avg. point distance");
        EXPECT_EQ(d.GetDlgItemText(CSingleParamInputDlg::IDC_VALUE), "4.000");
        // Out of range first: refused, the dialog stays open.
        d.UserSetText(CSingleParamInputDlg::IDC_VALUE, "0.2");
        d.UserClick(IDOK);
        EXPECT_TRUE(d.IsWindow());
        d.UserSetText(CSingleParamInputDlg::IDC_VALUE, "4");
        if (d.IsDlgButtonChecked(CSingleParamInputDlg::IDC_KEEP_OLD_DATA) != 1)
            d.UserClick(CSingleParamInputDlg::IDC_KEEP_OLD_DATA);
        d.UserClick(IDOK);
    });
    RunOn(kMeshing, {withNormals, without});
    ASSERT_FALSE(HeadlessUI().m_Messages.empty());
    // Only the last message is compared, so earlier ones do not matter here.
    EXPECT_EQ(HeadlessUI().m_Messages.back(), "Meshing failed!");
    const std::vector<CObjTriMesh*> meshed = InGroup("Meshed");
    ASSERT_EQ(meshed.size(), 1u);
    EXPECT_GT(meshed[0]->GetNumTriangles(), 8000);
    // Two sources and one mesh; the failed cloud adds no object.
    EXPECT_EQ(Objects().size(), 3u); // both clouds kept
    EXPECT_EQ(UndoText(), "Undo Meshing\tCtrl+Z");
}
