#pragma once
// Steps the coping and offset table commands share: the tooth axes read from the active view's
// camera, their text in the parameter dialogs, the table settings from the coping options and
// the offsetting of a coping by a table.

#include <string>
#include <vector>

class CObjTriMesh;
class CQNLToolboxCommand;
class CQNLApp;
class CQNLEscWatch;
class CQNLView;
class CVorlo_OffsetTable;

namespace vorlo_steps {

// occlusal = the camera's up axis, buccal = its view direction, mesial = its right axis. Without
// a view: +z, -y and +x.
struct ToothAxes {
    float occlusal[3] = {0, 0, 1};
    float buccal[3] = {0, -1, 0};
    float mesial[3] = {1, 0, 0};
};
ToothAxes ReadToothAxes(const CQNLView* view);
// "%.8f / %.8f / %.8f".
std::string AxisText(const float* axis);
// The coping options' smoothing of the fully reduced table.
void ApplyCopingOptions(const CQNLApp* app, CVorlo_OffsetTable& tables);
// Negates the table and offsets the coping by it into result (average edge length made known
// first): the result of CVorlo_Tools::OffsetAndClip.
// With redoHeldMoves the moves onto the reference taken back come again where that keeps the
// result uncrossed (CVorlo_Tools::OffsetAndClip).
int OffsetByTable(CObjTriMesh* coping, CObjTriMesh* offsetCoping, std::vector<float>& table, CObjTriMesh* result,
                  bool redoHeldMoves = false);

// Dialog 420 with h = 30 and v = 110 (front) or 70 (molar) and the axes' texts: false after
// Cancel, else the angles chosen.
bool AskAreaAngles(const ToothAxes& axes, bool front, float& h, float& v);
// The offset coping result in the coping's place (the coping goes into the undo step), its
// group given, its colour index its own id.
void PutResult(CQNLToolboxCommand& command, CObjTriMesh* coping, CObjTriMesh* result, const std::string& group);
// Deletes the result, tells "Offsetting failed" and shows "Ready".
void ReportOffsetFailure(CObjTriMesh* result);
// OffsetByTable into a new mesh, then the command's undo step begun and PutResult or
// ReportOffsetFailure: true on success. When the watch saw ESC (since the command began its
// work) the result is dropped with nothing said and no undo step: false.
bool ReplaceByOffset(CQNLToolboxCommand& command, const CQNLEscWatch& esc, CObjTriMesh* coping,
                     CObjTriMesh* offsetCoping, std::vector<float>& table, const std::string& group,
                     bool redoHeldMoves = false);

} // namespace vorlo_steps
