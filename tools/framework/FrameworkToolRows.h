#pragma once
// The framework's small tools: their entry points and dispatcher rows.

#include <vector>

class CInteractionDlg;
class CQNLCommandRows;
class CQNLObject;

// Hands the objects to the tool and creates its window from the template; deletes the tool and
// answers null when the window cannot be made.
CInteractionDlg* QnlOpenFrameworkTool(CInteractionDlg* tool, const std::vector<CQNLObject*>& objects, int templateId);
// Object Info, Rectangular Zoom and Set Rotation Point as the document's commands open them.
void RegisterFrameworkWindowTools();
// The rows of Rotate, Scale, Translate, display flags, the pick test, Move Prepline and the
// inlay preparation line (the tool entry points too); the command table runs it.
void RegisterFrameworkWindowRows(CQNLCommandRows& rows);
