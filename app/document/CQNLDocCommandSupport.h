#pragma once
// Small look-ups shared by the document's command and update handlers: whether a tool is open,
// which named objects are present, the active view and its tool.

#include <string>
#include <vector>

class CQNLDoc;
class CQNLObject;
class CQNLView;
class CQNLInteractionElement;
struct CQNLCmdUI;

// No tool dialog is open (the tool-active flag is not 1).
bool QnlNoTool(const CQNLDoc& doc);
// An unlocked object of that name exists.
bool QnlHasObject(const CQNLDoc& doc, const std::string& name);
// Every name of the list has an unlocked object.
bool QnlHasAllObjects(const CQNLDoc& doc, const std::vector<std::string>& names);
// The unlocked objects of a group, in list order.
std::vector<CQNLObject*> QnlGroupObjects(const CQNLDoc& doc, const std::string& group);
// The unlocked objects with that name (and, when group is not empty, that group), in list order.
std::vector<CQNLObject*> QnlNamedObjects(const CQNLDoc& doc, const std::string& name, const std::string& group = "");
// The active view of the installed application context, or null (headless).
CQNLView* QnlActiveView();
// The interaction element of the active view, or null.
CQNLInteractionElement* QnlActiveElement();
// The update that only looks at the open tool: disabled while a tool is open, else enabled.
void QnlEnableWhenNoTool(const CQNLDoc& doc, CQNLCmdUI& cmdUI);
