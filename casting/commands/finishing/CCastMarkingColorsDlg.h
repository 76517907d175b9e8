#pragma once
// "Marking Colors" (command 33713, template 645): the reference colour and the colour tolerance
// by which the automated construction recognises each of the five marking kinds, with the part
// of the colour scan ("FixedModel" with vertex colours) that each row catches drawn over the
// model, and a pick of a reference colour on the model (ENTER takes it, ESC drops it).
//
// A row's tolerance is kept as a magnitude in 0..765 and its on/off state in its check box; OK
// stores the tolerance, negated for a row switched off, with the colours in "CASTCONST". A row
// switched off at tolerance 0 is stored as -1 so that it reads back off (the sign carries the
// state, and -0 would not).
//
// Modeless; it deletes itself when its window is destroyed.

#include <array>

#include "app/view/CInteractionDlg.h"
#include "objects/CObjPtCloud.h"

class CObjTriMesh;

class CCastMarkingColorsDlg : public CInteractionDlg {
public:
    static constexpr int kTemplate = 645;
    static constexpr int kRows = 5;
    static constexpr int kMaxTolerance = 765;
    // Control ids of the rows: check box, swatch, tolerance edit, "Select", "Pick".
    struct CRowIds {
        int check, swatch, edit, select, pick;
    };
    static constexpr CRowIds kRowIds[kRows] = {{1775, 1772, 1774, 1770, 1771},
                                                {1604, 1773, 1776, 1777, 1778},
                                                {1784, 1780, 1781, 1782, 1783},
                                                {1789, 1785, 1786, 1787, 1788},
                                                {1794, 1790, 1791, 1792, 1793}};
    struct CRow {
        int colour = 0;    // colour reference, red in the low byte
        int tolerance = 0; // while open: the magnitude; the stored value is signed
    };

    CCastMarkingColorsDlg();
    ~CCastMarkingColorsDlg() override = default;

    // ---- Dialog ------------------------------------------------------------------------------
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnButtonClicked(int id) override;
    void OnEditFocusLost(int id) override;
    // ENTER takes a picked colour, ESC drops it; neither closes the dialog.
    bool PreTranslateKey(unsigned key) override;

    // ---- Element -------------------------------------------------------------------------------
    void DrawOverlay() override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    // One notch (120) changes the current row's tolerance by 1; SHIFT leaves the wheel to the view.
    int OnMouseWheel(unsigned flags, int delta, int screenX, int screenY) override;
    bool CanClose(int ask) override { return true; }

    // ---- Own operations ------------------------------------------------------------------------
    void OnRowCheck(int row);
    void OnRowSelect(int row);
    void OnRowPick(int row);
    void OnRowToleranceChanged(int row);
    void OnDefaults();
    // The model points (not negative state) within the row's tolerance of the colour, 0.01 mm
    // above the surface, into the row's cloud.
    void FindRegion(int row, int colour);
    void ApplyRows(bool first);
    void StartPicking();
    void AcceptPick();
    void EndPicking();
    // The swatch in the row colour while the row is on.
    void PaintSwatch(int row);
    // The number of an edit ("%d": leading digits; none gives 0) clamped to 0..765.
    static int ReadTolerance(const std::string& text);

    std::array<CRow, kRows> m_Rows;
    int m_nPickedColour = 0;
    std::array<CObjPtCloud, kRows> m_Regions;
    CObjTriMesh* m_pModel = nullptr;
    bool m_bOverlay = false;
    bool m_bPicking = false;
    int m_nCurrentRow = -1;
    // The stored values read at the start (signed tolerances): ApplyRows shows them.
    std::array<CRow, kRows> m_Stored;

private:
    int RowOf(int id, int CRowIds::*which) const;
};
