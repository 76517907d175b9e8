#pragma once
// The scaling tool (template 421 "Scale", command 32921 "Scale"): factors per axis (kept equal
// while "Uniform" is checked) about the origin, each object's centre, the merge centre of all
// objects or a custom point. OK adds the scaled copies under "Scaling" with the group "Scaled".

#include "tools/framework/CObjectTrafoDlg.h"

class CScaleDlg : public CObjectTrafoDlg {
public:
    CScaleDlg();

    // Uniform and Origin, custom point off, the merge centre computed.
    bool OnInitDialog() override;
    void OnEditFocusLost(int id) override;
    void UpdatePreview() override;
    // The mean of all points of all objects, summed in float.
    void CalcMergeCenter();

    // 1 when a factor is below 0.
    unsigned char m_bNegative = 0;
    int m_nMirror[3] = {0, 0, 0};
    float m_MergeCenter[3] = {0, 0, 0};

protected:
    const char* UndoName() const override { return "Scaling"; }
    const char* GroupName() const override { return "Scaled"; }
    bool IsIdentity() const override;
    bool RefuseParameters() override;
    const int* CustomPointEdits() const override;

private:
    // A factor edit's text changed: with Uniform it is copied into the two others once (the
    // mirror counters keep the copies' own change notices from copying back).
    void OnFactorChanged(int k);
    void OnUniform();
};
