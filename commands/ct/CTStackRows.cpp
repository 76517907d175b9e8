// The dispatcher rows of the CT image stack commands. Navigation works on the first chosen
// stack and the views are drawn again only when the slice changed; the other commands work on
// every chosen stack through one CQNLCTTools object.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "commands/ct/CQNLCTTools.h"
#include "ct/CQNLCTImageStack.h"
#include "tools/ct/CCTGoSliceDlg.h"

namespace {

using StackStep = int (*)(CQNLCTImageStack& stack);

// A navigation row: the step on the first chosen stack; the views are drawn again only when
// the step changed the shown slice (a result of 0 or more).
CQNLCommandRowData NavigationRow(const char* name, StackStep step)
{
    return QnlOfferedOn({CQNLObject::kCTImageStack},
                        QnlResultRow(name, {EQnlRowArg::kFirstOf1}, [step](CQNLDoc&, const CQNLRowArgs& args) {
                            auto* stack = dynamic_cast<CQNLCTImageStack*>(args.Object(0));
                            return stack ? step(*stack) : -1;
                        }));
}

using ToolsOperation = void (CQNLCTTools::*)(const std::vector<CQNLObject*>& selection);

// A row running one CQNLCTTools operation on the chosen stacks; the views are drawn afterwards.
CQNLCommandRowData ToolsRow(const char* name, ToolsOperation operation)
{
    return QnlOfferedOn({CQNLObject::kCTImageStack},
                        QnlDirectRow(CQNLRowOperation(name, {EQnlRowArg::kStage1},
                                                      [operation](CQNLDoc& doc, const CQNLRowArgs& args) {
                                                          CQNLCTTools tools;
                                                          tools.m_pDoc = &doc;
                                                          (tools.*operation)(args.Objects(0));
                                                      })));
}

void RegisterCTStackRows(CQNLCommandRows& rows)
{
    rows.Register(32982, NavigationRow("CQNLCTImageStack::NextImage", [](CQNLCTImageStack& s) { return s.NextImage(); }));
    rows.Register(32983,
                  NavigationRow("CQNLCTImageStack::PreviousImage", [](CQNLCTImageStack& s) { return s.PreviousImage(); }));
    rows.Register(33207, NavigationRow("CQNLCTImageStack::GotoImage",
                                       [](CQNLCTImageStack& s) { return s.GotoImage(CCTGoSliceDlg::Prompt()); }));
    rows.Register(32984, ToolsRow("CQNLCTTools::InvertImages", &CQNLCTTools::InvertImages));
    rows.Register(33172, ToolsRow("CQNLCTTools::Resample", &CQNLCTTools::Resample));
    rows.Register(33230, ToolsRow("CQNLCTTools::EnableSubvoxeling", &CQNLCTTools::EnableSubvoxeling));
    rows.Register(32879, ToolsRow("CQNLCTTools::Build2DPointCloud", &CQNLCTTools::Build2DPointCloud));
    rows.Register(32880, ToolsRow("CQNLCTTools::Build3DPointCloud", &CQNLCTTools::Build3DPointCloud));
    rows.Register(33227, ToolsRow("CQNLCTTools::Build3DMesh", &CQNLCTTools::Build3DMesh));
}

const CQNLCommandSource kCTStackRows(RegisterCTStackRows);

} // namespace
