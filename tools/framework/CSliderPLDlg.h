#pragma once
// "Move PL" (template 429, command 33432 "Moves prepline along stump"): moves a whole
// preparation line across the surface of its stump by up to 0.5 mm with a slider or a typed
// offset; OK stores the moved line in place of the old one ("Moved", undo step "Move Prepline"),
// Cancel changes nothing. It opens with the line moved by -0.100 mm and the slider at 30.

#include <memory>

#include "app/view/CInteractionDlg.h"
#include "prepline/CSliderPLFunc.h"

class CObjPtCloud;
class CObjTriMesh;

class CSliderPLDlg : public CInteractionDlg {
public:
    CSliderPLDlg();
    ~CSliderPLDlg() override;

    // Slider 0 .. 50, offset -0.1, the source hidden and the moved line shown.
    bool OnInitDialog() override;
    // The moved line replaces the source in one undo step.
    void OnOK() override;
    // The moved line goes unless the document took it; the source's visibility comes back.
    void PostNcDestroy() override;
    void OnEditFocusLost(int id) override;
    void DrawOverlay() override;

    // The slider position of an offset: 50 - int((limit + offset) 50 / (2 limit)), in 0 .. 50.
    int SliderPosition(float offset) const;

    CObjTriMesh* m_pModel = nullptr;
    float m_fLimit = 0.5f;
    float m_fOffset = -0.1f;
    int m_nSavedVisibility = 1;
    std::unique_ptr<CObjPtCloud> m_pMovedLine;
    CObjPtCloud* m_pSourceLine = nullptr;
    bool m_bShown = false;
    CSliderPLFunc m_SliderFunc;

private:
    void OnOffsetSlider(int pos);
    void ShowOffset();
    void Move();
};

// Opens Move PL on the line lying on the stump.
void QnlOpenSliderPL(CObjPtCloud* line, CObjTriMesh* stump);
