#pragma once
// The entry of the cross-section analysis, run when the plane tool closes in its slicing mode:
// asks for the slice distance and the neighbourhood factor (dialog 338 "Slice Objects") and
// opens the modeless slice analysis window 339 on the objects, sliced along the plane's normal
// from the plane's point.

#include <vector>

class CAnaSliceObjDlg;
class CQNLObject;

// The opened window (it owns itself), or null after Cancel or when it could not be made.
CAnaSliceObjDlg* OpenSliceAnalysis(const std::vector<CQNLObject*>& objects, const float* point, const float* normal);
