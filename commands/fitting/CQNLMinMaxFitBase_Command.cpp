// The command of the min/max fits and its constraint question (dialog 384).
#include "fitting/minmax/CQNLMinMaxFitBase.h"

#include <map>
#include <string>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLMonitor.h"
#include "platform/StrFormat.h"
#include "tools/fitting/CFitObjectDlg.h"

// Returns -1 on Cancel before any output is written, so the caller's values are then unchanged;
// returns 0 after OK.
int CQNLMinMaxFitBase::AskConstraints(float* position, float* direction1, float* direction2, float& radius,
                                      float& halfAngle, int* modes, float& probeRadius, int& type)
{
    CFitObjectDlg dlg;
    dlg.m_nShapeKind = GetDialogShapeKind();
    dlg.m_dProbeRadius = 0.0;
    // One component of each direction is preset: z of the first and x of the second, which makes
    // the two starting axes differ.
    dlg.m_dDirection1[2] = 1.0;
    dlg.m_dDirection2[0] = 1.0;
    dlg.m_dRadius = 1.0;
    dlg.m_nFitType = 0;
    if (dlg.DoModal() != IDOK)
        return -1;
    // Copied first because the modes decide below which entries are taken over. The caller's array
    // must hold at least kRowCount entries; FitCommand passes five.
    for (int k = 0; k < CFitObjectDlg::kRowCount; ++k)
        modes[k] = dlg.m_nModes[k];
    // A row set to estimated leaves the caller's variable alone, so the zeros FitCommand starts
    // with reach the fit instead of the number shown in the dialog.
    for (int i = 0; i < 3; ++i) {
        if (modes[kPosition] != kModeEstimated)
            position[i] = static_cast<float>(dlg.m_dPosition[i]);
        if (modes[kDirection1] != kModeEstimated)
            direction1[i] = static_cast<float>(dlg.m_dDirection1[i]);
        if (modes[kDirection2] != kModeEstimated)
            direction2[i] = static_cast<float>(dlg.m_dDirection2[i]);
    }
    if (modes[kRadius] != kModeEstimated)
        radius = static_cast<float>(dlg.m_dRadius);
    // The dialog works in degrees and the fit in radians: an entry of 45 becomes about 0.7854.
    if (modes[kHalfAngle] != kModeEstimated)
        halfAngle = static_cast<float>(dlg.m_dHalfAngle) * 0.01745329238474369f;
    probeRadius = static_cast<float>(dlg.m_dProbeRadius);
    type = dlg.m_nFitType;
    return 0;
}

void CQNLMinMaxFitBase::FitCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    // Looked up with operator[], which adds an empty text for a code that is not listed, so an
    // unknown status prints as nothing instead of failing.
    std::map<int, std::string> statusText = {
        {evOk, "evOk"},
        {evInsufficientPts, "evInsufficientPts"},
        {evDegeneratePtPos, "evDegeneratePtPos"},
        {evWrongParameters, "evWrongParameters"},
        {evCalculationFailed, "evCalculationFailed"},
        {evExceptionalError, "evExceptionalError"},
        {evWarning, "evWarning"},
    };
    CQNLMinMaxOutput output;
    float position[3] = {0, 0, 0}, position2[3] = {0, 0, 0}, direction1[3] = {0, 0, 0}, direction2[3] = {0, 0, 0};
    float radius = 0.0f, halfAngle = 0.0f, extra = 0.0f, probeRadius = 0.0f;
    int modes[5] = {0, 0, 0, 0, 0};
    int type = 0;
    if (AskConstraints(position, direction1, direction2, radius, halfAngle, modes, probeRadius, type) != 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Fit Object", "Fitting...");
    std::vector<float> probeRadii;
    for (CQNLObject* object : selection) {
        auto* cloud = dynamic_cast<CObjPtCloud*>(object);
        int status = evInsufficientPts; // an object without a point list has no points to fit
        if (cloud) {
            probeRadii.clear();
            // A radius of 0 leaves the vector empty. Otherwise it gets one equal entry per point:
            // 500 points and 1.5 give 500 entries of 1.5. The sign tells inner from outer, and the
            // log drops it, so -2 is logged as an outer radius of 2.
            if (probeRadius != 0.0f) {
                probeRadii.assign(static_cast<size_t>(cloud->GetNumPoints()), probeRadius);
                if (probeRadius > 0.0f)
                    m_pMonitor->LogFormat("Constant inner probe radius = %f\n", probeRadius);
                else
                    m_pMonitor->LogFormat("Constant outer probe radius = %f\n", -probeRadius);
            }
            status = RunFit(cloud, position, position2, direction1, direction2, &radius, &halfAngle, &extra, modes,
                            probeRadii, output, type);
            m_pMonitor->LogFormat("Fitting returned: %s\n", statusText[status].c_str());
        }
        // Only a negative status counts as a failure; zero and positive ones go on to create an
        // object.
        if (status < 0) {
            CQNLToolboxCommand::Fail(nullptr, StrFormat("Error in Fit Object %s, val = %s", object->GetName().c_str(),
                                                        statusText[status].c_str()));
            continue;
        }
        // CreateResultObject is not given the command, so the undo step has to be opened by hand
        // before the object is made. Doing it here, after the status test, keeps a failed fit from
        // opening one.
        command.BeginStep();
        CreateResultObject(object, type);
    }
}
