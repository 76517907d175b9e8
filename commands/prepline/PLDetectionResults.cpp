#include "commands/prepline/PLDetectionResults.h"

#include <string>

#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"

void PLShowAsLine(CObjPtCloud* line)
{
    line->SetColor(0xFFFF);
    line->SetDisplayMode(CQNLObject::kPolyline);
    line->SetPointSize(2.0f);
    line->m_DisplayFlags |= 2 | 4;
}

void PLTakeDetection(CQNLToolboxCommand& command, CQNLObject* object, int result, bool tell, CObjPtCloud* line,
                     CQNLObject* cap, CQNLObject* jaw)
{
    if (result != 0) {
        delete cap;
        delete jaw;
        CQNLToolboxCommand::Fail(line, tell ? StrFormat("Could not find prepline in object %s", object->GetName().c_str())
                                            : std::string());
        return;
    }
    command.AddResult(object, jaw, 1, "Jaw", false);
    command.AddResult(object, cap, 1, "Cap", false);
    cap->SetColor(255);
    command.AddResult(object, line, 1, "Prepline", false);
    PLShowAsLine(line);
    command.MoveToUndo(object);
}
