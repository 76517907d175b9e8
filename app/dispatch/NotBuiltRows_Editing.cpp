// Dispatcher rows of the framework's editing, sampling, conversion and measuring commands whose
// operation or tool this program does not have yet. Each row is complete (shape, arguments,
// ending), so it is checked with the others; run, it says "<command> is not available in this
// version." and changes nothing. The subsystem that builds one of these operations moves its row
// into its own command folder and gives it the call.

#include <utility>

#include "app/dispatch/CQNLCommandRows.h"
#include "core/model/CQNLObject.h"

namespace {

using enum EQnlRowArg;

} // namespace

static void RegisterNotBuiltEditingRows(CQNLCommandRows& rows)
{
    const std::pair<int, const char*> onStage1[] = {
        {32823, "CQNLEditFunc::Thin"},
        {32918, "CQNLEditFunc::AddNoise"},
        {32929, "CQNLEditFunc::Unpolygonize"},
        {32931, "CQNLEditFunc::GenerateMatchData"},
        {32988, "CQNLEditFunc::RandomSampling"},
        {33075, "CQNLEditFunc::SplitClouds"},
        {33108, "CQNLEditFunc::ConvertPointCloudToPtCloud"},
        {33110, "CQNLEditFunc::ConvertTriangCloudToTriMesh"},
        {33111, "CQNLEditFunc::ConvertTriMeshToTriangCloud"},
        {33123, "CQNLEditFunc::GridSampling"},
        {33241, "CQNLEditFunc::FlipCoordinates"},
        {33404, "CQNLInEarTools::SplitPolylines"},
        {33405, "CQNLInEarTools::FilterPolylines"},
        {33406, "CQNLInEarTools::MeshPolylines"},
        {33431, "CQNLEditFunc::SamplePolyline"},
        {33515, "CQNLEditFunc::TestFunction"},
    };
    for (const auto& [id, name] : onStage1)
        rows.Register(id, QnlDirectRow({name, {kStage1}}));
    rows.Register(32841, QnlDirectRow({"CQNLEditFunc::MergeClouds", {kStage1}}, true));

    // Tool dialogs on the stage-1 selection; those on template 357 live only as the views'
    // active interaction element.
    const std::pair<int, const char*> tools[] = {
        {32908, "CEditMovePointDlg"},
        {32985, "CPrincCurvDlg"},
        {33240, "FillHoleDlg"},
        {33245, "CEditDelTrisDlg{mode 1 after showing}"},
        {33317, "CEditAddTrisDlg"},
        {33372, "CCheckMeshDlg"},
        {33394, "CEditDelTrisDlg{mode 0 after showing}"},
    };
    for (const auto& [id, name] : tools)
        rows.Register(id, QnlToolRow({name, {kStage1}}));
}

static const CQNLCommandSource kNotBuiltEditingRows(RegisterNotBuiltEditingRows);
