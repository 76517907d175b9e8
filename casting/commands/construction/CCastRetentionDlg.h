#pragma once
// "Retention" (template 501): a prefabricated retention element (cylinder, balls or rings) from
// the library archive becomes an element of the framework (element kind 2). SHIFT + LMB sets it
// on the model along the surface normal (through any element drawn over it), cut so that it
// stands a depth (4 mm at first) out of the surface and reaches 1.5 mm into it. A left drag turns it about the normal, CTRL + left
// drag tilts it (at most 45 degrees from the normal), a right drag slides it over the model,
// the wheel scales it and CTRL + wheel raises or lowers it. OK subtracts the model.

#include "casting/commands/crowns/CCastLibraryPartDlg.h"

class CCastRetentionDlg : public CCastLibraryPartDlg {
public:
    static constexpr float kFirstDepth = 4.0f;
    static constexpr float kMinDepth = 0.1f;
    static constexpr float kMaxDepth = 50.0f;

    CCastRetentionDlg();
    ~CCastRetentionDlg() override;

    void OnListChanged(int id);

    void OnBeforePick(int x, int y, unsigned flags) override;
    // Stands the part on the model: a pick on an element drawn over the model (a base, a
    // connector) is taken through to the model's surface point under the cursor.
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void OnRightDrag(int x, int y, unsigned flags) override;
    void OnTransformEnd(int x, int y) override;
    // CTRL: the depth by delta / 600 mm within 0.1 .. 50; otherwise the source scaled by
    // 1 + delta / 4800 about its centre; the part is cut and placed again.
    int OnMouseWheel(unsigned flags, int delta, int screenX, int screenY) override;

    // The part cut from the source and put on the pick point (reload: the source read from the
    // archive first; when that fails the element stays as it was).
    void PlaceRetention(bool reload);
    // The slide of a right drag to the model's surface point under the cursor; false when the
    // ray misses the model.
    bool SlideUnderCursor(int x, int y);

    int m_nLibrary = 0;
    int m_nRetention = 0;
    float m_fDepth = kFirstDepth;

protected:
    std::string PlacedHint() const override;
    std::vector<std::string> PlacedHelpLines() const override;
    const char* PartWord() const override { return "retention"; }
    bool BuildsWall() const override;
    int DragModeAtStart(unsigned flags) const override;
    void TurnStep(float dx, float dy) override;
    void WriteRecord(const CObjTriMesh& placed, int solid) override;

    void FillLists() override;
    void InitNew() override;
    int InitEdit() override;

private:
    void PrepareModelGrid();
    // The model's first surface point under the cursor and its triangle; false when the ray
    // misses the model.
    bool ModelUnderCursor(int x, int y, float* hit, int& triangle) const;

    int m_nPickX = 0, m_nPickY = 0;
};
