#pragma once
// The measuring and information tools' entries into the program: the openers of Point
// Distance 3D and 2D behind the document's menu commands, and the dispatcher rows of Point Info
// (32928), Voxel Info (33231) and Triangle Info (32930).

#include <vector>

class CQNLCommandRows;
class CQNLObject;
class CInteractionDlg;

// Registers the openers of the two distance tools with the tool entry points.
void RegisterEditToolOpeners();
// Opens a tool on the objects: its objects set, its window (template 357) created. The tool
// owns itself from then on; null when its window could not be made.
CInteractionDlg* QnlOpenEditTool(CInteractionDlg* tool, const std::vector<CQNLObject*>& objects);
