// The CT image stack's navigation by number, "Goto Image" (33207): the slice number asked in
// dialog 376 on the first chosen stack; the views are drawn again only when the slice changed.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "ct/CQNLCTImageStack.h"
#include "tools/ct/CCTGoSliceDlg.h"

namespace {

void GotoImage(CQNLDoc& doc, const CQNLRowArgs& args)
{
    auto* stack = dynamic_cast<CQNLCTImageStack*>(args.Object(0));
    if (stack && stack->GotoImage(CCTGoSliceDlg::Prompt()) == 0)
        doc.UpdateAllViews(0);
}

void RegisterCTStackRows(CQNLCommandRows& rows)
{
    CQNLCommandRowData row =
        QnlDirectRow(CQNLRowOperation("CQNLCTImageStack::GotoImage", {EQnlRowArg::kFirstOf1}, GotoImage));
    row.ending = EQnlRowEnding::kNoUpdate;
    rows.Register(33207, QnlOfferedOn({CQNLObject::kCTImageStack}, row));
}

const CQNLCommandSource kCTStackRows(RegisterCTStackRows);

} // namespace
