#pragma once
// The Insertion Direction tool (command 33616, template 357, modeless, no controls): the
// insertion direction is always +z; the technician turns the working model and its companions
// with the left-button drag until the undercuts, coloured on the model by depth, are
// acceptable. The views are split while it is open; hovering over the model in the two right
// views shows the depth under the cursor. Enter keeps the orientation and leaves "InsertionDir"
// and "JawMainTrafo"; ESC restores every object.
//
// The whole work is one undo step "Insertion Direction": the former "WorkModel" (before its
// holes were filled) and the former companions go into it, so one Undo brings the model back
// as it was before the tool. An "InsertionDir" or "JawMainTrafo" replaced by Enter goes into
// the step too. ESC during an undercut measure ends the tool like ESC.

#include <memory>
#include <string>
#include <vector>

#include "app/view/CInteractionDlg.h"
#include "app/view/DragRotation.h"
#include "core/math/CQNLQTrafo.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;
class CQNLView;

class CCastInsertionDirDlg : public CInteractionDlg {
public:
    enum { IDD = 357 };

    CCastInsertionDirDlg();
    ~CCastInsertionDirDlg() override;

    bool OnInitDialog() override;
    void PostNcDestroy() override;
    // Enter keeps, ESC aborts (in the dialog window).
    void OnOK() override;
    void OnCancel() override;

    // Element operations.
    void DrawOverlay() override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnDrag(int x, int y, unsigned flags) override;
    void OnDragEnd(int x, int y) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    void OnEscape(unsigned key, int repeat, unsigned flags) override;
    bool GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) override;
    bool CanClose(int ask) override { return true; }
    void CloseTool() override;

    // Measures the working copy's undercuts along +z and writes each vertex state as
    // int(|depth| x 1000). False when the user cancelled the measure.
    bool UpdateUndercuts();
    void ApplyIncrementalRotation();
    // Turns the working copy by the drag step's rotation about the centre.
    void Rotate(const CQNLDragRotation& rotation);
    // Depth (mm) under the cursor of view, -1 when the ray misses the model; sets the hover point.
    float UndercutDepthAtCursor(CQNLView* view, int x, int y);
    void DrawDepthColouredModel();
    // Every vertex takes the colour of the nearest listed point within radius, else the list's
    // mean colour.
    static void TransferVertexColours(CObjTriMesh* mesh, CObjPtCloud* list, float radius);
    void BuildInsertionDirLine(CObjPtCloud* line);
    void BuildJawMainTrafo(CObjPtCloud* record);
    // Ends the tool like ESC when the user cancelled a measure (called once the window exists
    // and no caller of the tool's own code is left on the stack).
    void EndIfCancelled();

    // State the tests read.
    bool m_bAccepted = false;
    bool m_bActive = false;
    CObjTriMesh* m_pWorkingCopy = nullptr;
    CQNLQTrafo m_Accumulated;
    std::vector<float> m_Depths;
    std::string m_HoverText;
    CQNLView* m_pHoverView = nullptr;
    int m_nFilledHoles = 0;
    int m_nFoundHoles = 0;

private:
    // Fills every hole of the working copy but the largest; vertex colours carried over.
    void FillHoles();
    // Turns and restores "SegInfoCld" with the model.
    CObjPtCloud* SegInfo() const;
    // Adds an empty point list named name in group "Calculated" to the document and the undo
    // step; an existing object of that name goes into the undo step first.
    CObjPtCloud* AddCalculatedList(const char* name);
    // The camera of the tool's own view.
    CQNLView* OwnView() const;

    bool m_bDragging = false;
    int m_nLastX = 0, m_nLastY = 0;
    float m_Centre[3] = {0, 0, 0};
    CObjTriMesh* m_pWorkModel = nullptr;
    CQNLObject* m_pAntagonist = nullptr;
    CQNLObject* m_pGingivaMask = nullptr;
    CQNLObject* m_pWaxUp = nullptr;
    // The filled working model before any turn: the hover rays are cast into its grid.
    std::unique_ptr<CObjTriMesh> m_pPickModel;
    CQNLQTrafo m_Incremental;
    int m_nCopyVisible = 1;
    int m_nCopyColour = 0;
    float m_HoverPoint[3] = {0, 0, 0};
    int m_CompanionVisible[3] = {1, 1, 1};
    bool m_bCancelled = false;
    bool m_bStepBegun = false;
};

// Registers the opener of the insertion-direction tool with the tool entry points.
void RegisterInsertionDirectionTool();
