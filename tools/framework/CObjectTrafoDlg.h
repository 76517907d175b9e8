#pragma once
// What the three object transformation tools (rotate, scale, translate) share: each keeps a
// preview copy per source object (point lists and meshes; other kinds get none), recomputed from
// the untouched source whenever a parameter changes and drawn in the source's colour while the
// sources are dimmed to half brightness. OK adds the copies to the document in one undo step
// (keeping the sources with "Keep old data"); Cancel, ESC and the close box throw them away and
// leave the document as it was, colours included. The copies keep the sources' point colours
// and states.
//
// The tools own themselves (CInteractionDlg): the dispatcher creates one with new, sets its
// objects and calls Create.

#include <string>
#include <vector>

#include "app/view/CInteractionDlg.h"

class CObjectTrafoDlg : public CInteractionDlg {
public:
    // Preview on, the flags clear.
    explicit CObjectTrafoDlg(int templateId);
    ~CObjectTrafoDlg() override;

    // Saves and dims the sources' colours and makes one empty copy per source.
    bool OnInitDialog() override;
    // The checks of the current parameters, then one undo step with every copy.
    void OnOK() override;
    // The sources' colours back, the copies deleted.
    void OnCancel() override;

    // Reads the parameters and recomputes every copy; sets the invalid-input flag when an
    // edit does not hold a number (the copies then stay as they are).
    virtual void UpdatePreview() = 0;
    // The copies in the sources' colours while Preview is on and the parameters move something.
    void DrawOverlay() override;
    // The union of the sources' and the copies' boxes; false without objects.
    bool GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) override;
    // A picked surface point becomes the custom point (tools with a custom point).
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;

    const std::vector<CQNLObject*>& GetCopies() const { return m_Copies; }
    const std::vector<int>& GetSavedColors() const { return m_SavedColors; }

    // State.
    unsigned char m_bClosing = 0;
    unsigned char m_bInvalidInput = 0;
    int m_nPreview = 1;
    int m_nKeepOldData = 0;

protected:
    // The tool's texts: undo step ("Rotating") and group of the results ("Rotated").
    virtual const char* UndoName() const = 0;
    virtual const char* GroupName() const = 0;
    // Whether the current parameters leave the objects where they are (no preview drawn).
    virtual bool IsIdentity() const = 0;
    // A tool's own refusal of OK (shown to the user); false lets OK go on.
    virtual bool RefuseParameters() { return false; }
    // The three edits of the custom point, or null.
    virtual const int* CustomPointEdits() const { return nullptr; }

    // Redraws all views while Preview is on.
    void Redraw();
    // The preview switch (1159).
    void OnPreview();
    // Enables the custom point's edits and the Pick button (radio "Custom Point:") or disables
    // them, then recomputes and redraws.
    void EnableCustomPoint(bool enable);
    // Pick: SHIFT and the left button in the view give the custom point.
    void OnPickButton();
    // Reads the edits as "%f" numbers; false (and the invalid-input flag) when one holds none.
    bool ReadEdits(const int* ids, int count, float* values);
    // Recompute and redraw.
    void Changed()
    {
        UpdatePreview();
        Redraw();
    }

    std::vector<int> m_SavedColors;
    std::vector<CQNLObject*> m_Copies;

private:
    void DimSources();
    void RestoreColors();
};

// The point lists and meshes of a selection, in its order (the tools work on these).
std::vector<CQNLObject*> QnlTransformableObjects(const std::vector<CQNLObject*>& objects);
