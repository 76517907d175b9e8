#pragma once
// "Reduction" (template 596), the anatomic reduction test dialog: the document's "Anatomic
// Crown" is reduced either over an area the user outlines on its movable part ("Select", the
// curve definition in mode 11; the area shown as "DrawRedArea") by the partial depth, or, with
// no area, completely by one depth per face (occlusal, labial, lingual, mesial, distal). Both
// stop at the minimum wall. OK adds the reduced crown as "Anatomic Crown" in group "Reduced"
// and puts the movable part, transparent, in the crown's place, in one undo step; closing
// otherwise changes nothing.

#include "app/view/CInteractionDlg.h"
#include "objects/CObjTriMesh.h"
#include "resources/CrownDialogIds.h"

class CPreplineDlg;

class CCastTestAnatomicReductionDlg : public CInteractionDlg {
public:
    CCastTestAnatomicReductionDlg();
    ~CCastTestAnatomicReductionDlg() override;

    bool OnInitDialog() override;
    // Partial with an area, complete without; a failure shows "Error defining reduction area!"
    // and keeps the dialog, a depth that is no number is refused.
    void OnOK() override;
    // Removes "TelCrownRedArea" and "DrawRedArea" from the document.
    void PostNcDestroy() override;
    // Back from the curve definition: the views again, and with an accepted line the area.
    void OnLineDefined(int mode, bool accepted) override;
    void OnSelect();
    // The crown without the triangles whose three vertices are all fixed (labels below 2).
    static void BuildMovablePart(const CObjTriMesh& crown, CObjTriMesh* movable);

    CObjTriMesh m_MovablePart;
    CObjTriMesh m_ReductionArea;
    // The curve definition while it runs.
    CPreplineDlg* m_pCurveDialog = nullptr;

private:
    // Deletes the document's object of the name, when there is one.
    void DeleteNamed(const char* name);
};
