// Dispatcher rows of the cutting and sectioning tools: Cut (fence, 32822), Cylinder Cut (33338)
// and the section line tool in its modes Cross Section (32898), Greyvalue profile (33232) and
// Slice Objects (33099). Each opens on the stage-1 selection and updates the views itself.
#include "app/dispatch/CQNLCommandRows.h"
#include "tools/editing/CCircleSelectDlg.h"
#include "tools/editing/CCutFenceDlg.h"
#include "tools/editing/CEditOneIntersectDlg.h"
#include "tools/editing/EditToolRows.h"

namespace {

template <class Tool>
CQNLCommandRowData CuttingToolRow(const char* name)
{
    return QnlToolRow({name, {EQnlRowArg::kStage1}, [](CQNLDoc&, const CQNLRowArgs& args) {
                           QnlOpenEditTool(new Tool, args.Objects(0));
                       }});
}

CQNLCommandRowData SectionLineRow(const char* name, int mode)
{
    return QnlToolRow({name, {EQnlRowArg::kStage1}, [mode](CQNLDoc&, const CQNLRowArgs& args) {
                           auto* tool = new CEditOneIntersectDlg;
                           tool->m_nMode = mode;
                           QnlOpenEditTool(tool, args.Objects(0));
                       }});
}

} // namespace

static void RegisterCuttingToolRows(CQNLCommandRows& rows)
{
    rows.Register(32822, CuttingToolRow<CCutFenceDlg>("CCutFenceDlg"));
    rows.Register(33338, CuttingToolRow<CCircleSelectDlg>("CCircleSelectDlg"));
    rows.Register(32898, SectionLineRow("CEditOneIntersectDlg{mode 0}", CEditOneIntersectDlg::kCrossSection));
    rows.Register(33232, SectionLineRow("CEditOneIntersectDlg{mode 2}", CEditOneIntersectDlg::kGreyvalueProfile));
    rows.Register(33099, SectionLineRow("CEditOneIntersectDlg{mode 3}", CEditOneIntersectDlg::kSliceObjects));
}

static const CQNLCommandSource kCuttingToolRows(RegisterCuttingToolRows);
