/*
 * Runs a bridge command from its dialog to its last undo entry, steered by a constant CCommand
 * record. The keep-old-data choice is made first and held in m_nKeepOldData; AddResult and Finish
 * both read it to decide what happens to the sources. Begin creates the toolbox command that does
 * the document work, and Finish destroys it. RunOnce strings these calls together for commands
 * with a single mesh result, while others make the calls themselves in the same order.
 */
#include "commands/coping/CVorlo_GlueCommand.h"

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/SameSurface.h"
#include "core/model/CQNLObject.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjTriMesh.h"
#include "tools/parameters/CSingleParamInputDlg.h"

using Form = CVorlo_GlueCommand::EKeepForm;
using Start = CVorlo_GlueCommand::EKeepStart;

// The values follow the field order of CCommand: caption, start of the box, undo name, status
// text, result group, form of keeping.
const CVorlo_GlueCommand::CCommand CVorlo_GlueCommand::kRepairIntersections{
    "Repair Mesh", Start::kFromSetting, "Repair Mesh", "Repairing mesh...", "Repaired",
    Form::kThroughDocument};
const CVorlo_GlueCommand::CCommand CVorlo_GlueCommand::kGlueCrown{
    "Glue Crown", Start::kFromSetting, "Glue Crown", "Glueing...", "Glued", Form::kExplicitRemoval};
const CVorlo_GlueCommand::CCommand CVorlo_GlueCommand::kCloseConnector{
    "Close Connector", Start::kFromSetting, "Closing connector", "Closing connector...", "Closed", Form::kThroughDocument};
const CVorlo_GlueCommand::CCommand CVorlo_GlueCommand::kAddClawRing{
    "Add Claw Ring", Start::kOff, "Add Claw Ring", "Adding claw ring...", "Clawed", Form::kExplicitRemoval};

// With an empty caption AskKeepOldData shows no dialog and sets the choice to 1, so the start
// value has no effect here and the checked mesh stays in the document.
const CVorlo_GlueCommand::CCommand CVorlo_GlueCommand::kCheckIntersections{
    "", Start::kFromSetting, "Self Intersection", "Checking for self intersections...", "SI points",
    Form::kThroughDocument};
const CVorlo_GlueCommand::CCommand CVorlo_GlueCommand::kIntersectionPoints{
    "", Start::kFromSetting, "Self intersection", "Checking for self intersections...", "SI points",
    Form::kThroughDocument};
const CVorlo_GlueCommand::CCommand CVorlo_GlueCommand::kRemoveSelfIntersections{
    "Remove Self Intersections", Start::kFromSetting, "Remove Self Intersections", "Removing self intersections...",
    "Cleaned", Form::kThroughDocument};
const CVorlo_GlueCommand::CCommand CVorlo_GlueCommand::kRecalcConnector{
    "Re-Calc Connector", Start::kFromSetting, "Re-Calc Connector", "Recalculating connector...", "Cleaned",
    Form::kThroughDocument};
// Shares its undo name, status text and group with kRecalcConnector; the caption, and a box that
// starts unchecked, set it apart.
const CVorlo_GlueCommand::CCommand CVorlo_GlueCommand::kRefillConnector{
    "Re-Fill Connector", Start::kOff, "Re-Calc Connector", "Recalculating connector...", "Cleaned",
    Form::kThroughDocument};
const CVorlo_GlueCommand::CCommand CVorlo_GlueCommand::kCylinderConnector{
    "Build CylinderConnector", Start::kFromSetting, "Build CylinderConnector", "Building Cylinder Connector...",
    "Cylinder", Form::kThroughDocument};
const CVorlo_GlueCommand::CCommand CVorlo_GlueCommand::kIntersectionCurves{
    "", Start::kFromSetting, "Intersection Curves", "Intersecting...", "Intersected", Form::kThroughDocument};
const CVorlo_GlueCommand::CCommand CVorlo_GlueCommand::kConnectElements{
    "Connect Elements", Start::kFromSetting, "Connect Elements", "Connecting...", "Connected",
    Form::kExplicitRemoval};
const CVorlo_GlueCommand::CCommand CVorlo_GlueCommand::kAddCrown{
    "Add Crown", Start::kOff, "Add Crown", "Adding crown...", "Added", Form::kExplicitRemoval};

const CVorlo_GlueCommand::CCommand CVorlo_GlueCommand::kEntryCurves{
    "Connect Entry Curves", Start::kFromSetting, "Connect Entry Curves", "Connecting Entry Curves...", "Connected",
    Form::kThroughDocument};
const CVorlo_GlueCommand::CCommand CVorlo_GlueCommand::kUncoverPL{
    "Uncover PL", Start::kFromSetting, "Uncover PL", "Uncovering PL...", "Modified", Form::kThroughDocument};
// kBoth needs both halves: AddResult passes the box on for the source, and Finish moves the other
// named inputs.
const CVorlo_GlueCommand::CCommand CVorlo_GlueCommand::kLocalExtrusion{
    "Local Extrusion", Start::kFromSetting, "Local Extrusion", "Building Local Extrusion...", "Locally Extruded",
    Form::kBoth};

// Only a reference to the record is kept, so it must outlive the command. The static constants do;
// a temporary would not.
CVorlo_GlueCommand::CVorlo_GlueCommand(CQNLDoc& doc, const CCommand& command) : m_Doc(doc), m_Command(command) {}

// Defined here because destroying m_pSteps needs the complete CQNLToolboxCommand, which the header
// only declares.
CVorlo_GlueCommand::~CVorlo_GlueCommand() = default;

void CVorlo_GlueCommand::RunOnce(CQNLDoc* doc, const CCommand& texts, CQNLObject* source,
                                 const std::vector<CQNLObject*>& removed, const std::string& failure,
                                 const std::function<int(CObjTriMesh*)>& work,
                                 const std::function<bool(CVorlo_GlueCommand&)>& ask,
                                 const std::string& unchanged)
{
    if (!doc || !source)
        return;
    CVorlo_GlueCommand command(*doc, texts);
    // A given ask replaces the standard dialog entirely. It has to set the box itself, as AskValue
    // does, or the choice stays at its initial 1.
    if (!(ask ? ask(command) : command.AskKeepOldData()))
        return;
    command.Begin();
    auto* result = new CObjTriMesh;
    // The watch is created after the dialog has closed and just before the work it is meant to
    // cover.
    const CQNLEscWatch esc;
    const int worked = work(result);
    // ESC is tested before the return code, so work that was interrupted and returns non-zero is
    // not reported as a failure.
    if (esc.Pressed()) {
        // Stopped by the user: no result, no message, the sources stay.
        delete result;
    } else if (worked != 0) {
        command.Fail(result, failure);
    } else if (const auto* mesh = dynamic_cast<const CObjTriMesh*>(source);
               !unchanged.empty() && mesh && QnlSameSurface(*mesh, *result)) {
        // An unchanged result takes the failure path too: the copy is deleted and the text shown,
        // with no source queued for removal.
        command.Fail(result, unchanged);
    } else {
        command.AddResult(source, result);
        for (CQNLObject* o : removed)
            command.RemoveSource(o);
    }
    command.Finish();
}

int CVorlo_GlueCommand::KeepOldDataStart(const CCommand& command)
{
    return command.start == Start::kOff ? 0 : CQNLToolboxCommand::KeepOldDataDefault();
}

bool CVorlo_GlueCommand::AskKeepOldData()
{
    if (!m_Command.caption || !*m_Command.caption) {
        m_nKeepOldData = 1;
        return true;
    }
    // A negative answer means Cancel. It stays in m_nKeepOldData, so the caller has to stop on
    // false and not go on to AddResult or Finish.
    m_nKeepOldData = CQNLToolboxCommand::AskKeepOldData(m_Command.caption, KeepOldDataStart(m_Command));
    return m_nKeepOldData >= 0;
}

bool CVorlo_GlueCommand::AskValue(const char* label, const char* unit, float& value)
{
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, m_Command.caption, label, unit, value, KeepOldDataStart(m_Command)))
        return false;
    // Value and box are taken together and only after OK; Cancel leaves both unchanged.
    value = dlg.m_fValue;
    m_nKeepOldData = dlg.m_nKeepOldData;
    return true;
}

void CVorlo_GlueCommand::Begin()
{
    m_pSteps = std::make_unique<CQNLToolboxCommand>(m_Doc, m_Command.undoName, m_Command.statusText);
}

void CVorlo_GlueCommand::AddResult(CQNLObject* source, CQNLObject* result)
{
    if (!m_pSteps)
        Begin();
    // The explicit form passes 1 whatever the box says, so the source is still in the document
    // until Finish. With the box off, kGlueCrown adds its result with keep 1 and Finish then moves
    // cement and coping; kCloseConnector passes 0 and its source goes at once.
    const int keep = m_Command.form == Form::kExplicitRemoval ? 1 : m_nKeepOldData;
    m_pSteps->AddResult(source, result, keep, m_Command.group, result->GetType() == CQNLObject::kTriMesh);
}

void CVorlo_GlueCommand::Fail(CQNLObject* result, const std::string& message)
{
    CQNLToolboxCommand::Fail(result, message);
}

void CVorlo_GlueCommand::RemoveSource(CQNLObject* source)
{
    // The source is only queued here; nothing leaves the document before Finish, and a null
    // pointer is ignored.
    if (source)
        m_Remove.push_back(source);
}

void CVorlo_GlueCommand::Finish()
{
    // A command that never began still gets its steps here, because it is their end that restores
    // the status text and cursor.
    if (!m_pSteps)
        Begin();
    // In the through-document form queued sources are ignored, since AddResult has already applied
    // the box to the source. In the other forms a choice of 0 moves each queued object into the
    // undo step, which must happen before the steps are destroyed.
    if (m_Command.form != Form::kThroughDocument && m_nKeepOldData != 1)
        for (CQNLObject* source : m_Remove)
            m_pSteps->MoveToUndo(source);
    m_Remove.clear();
    // The steps' end shows "Ready" and ends the wait cursor.
    m_pSteps.reset();
}
