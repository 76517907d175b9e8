#pragma once
// Modal dialog 384 "Fit Object": the fit type and the constraints of a min/max fit. Five rows
// (position, direction 1, direction 2, radius, half angle) each offer "N" (estimated by the
// fit), "S" (the typed value is a start value) or "F" (fixed); a row's edits are enabled
// exactly when "S" or "F" is chosen. The shape kind (1 2-D line, 2 3-D line, 3 plane, 4 circle,
// 5 cylinder, 6 sphere, 7 cone) decides which rows and fit types the dialog offers; the fit
// type buttons rebuild the rows they concern. The caller presets the public fields and reads
// them after OK; every edit, also a disabled one, is taken back then.

#include "platform/CQNLDialog.h"

class CFitObjectDlg : public CQNLDialog {
public:
    enum {
        IDD = 384,
        IDC_CHEBYSHEV = 1033, IDC_CIRCUMSCRIBING = 1034, IDC_INSCRIBING = 1035, IDC_TANGENTIAL = 1036,
        IDC_PROBE_RADIUS = 1418,
    };
    // Rows in the order of the constraint-mode fields.
    enum Row { kPosition = 0, kDirection1 = 1, kDirection2 = 2, kRadius = 3, kHalfAngle = 4, kRowCount = 5 };
    enum Choice { kN = 0, kS = 1, kF = 2 };

    CFitObjectDlg();

    bool OnInitDialog() override;
    void OnOK() override;
    // The row's value or the probe radius that the edit shows.
    bool SetKeptNumber(int id, double value) override;

    // The ids of a row's labels, value edits and N / S / F buttons (0 ends a list).
    struct RowIds {
        int labels[2];
        int edits[3];
        int buttons[3];
    };
    static const RowIds& Ids(int row);

    double m_dHalfAngle = 0.0; // degrees
    double m_dPosition[3] = {0, 0, 0};
    double m_dDirection1[3] = {0, 0, 0};
    double m_dRadius = 0.0;
    double m_dProbeRadius = 0.0;
    double m_dDirection2[3] = {0, 0, 0};
    int m_nShapeKind = 0;
    int m_nFitType = 0;
    int m_nModes[kRowCount] = {0, 0, 0, 0, 0};

private:
    void OnChebyshev();
    void OnEnclosing(int type);
    void OnTangential();
    void OnConstraintMode();

    // The row's labels and buttons (enable), its buttons alone, its labels alone.
    void EnableRow(int row, bool enable);
    void EnableButtons(int row, bool enable);
    void EnableLabels(int row, bool enable);
    void Choose(int row, int choice);
    bool IsChosen(int row, int choice) const;
    // The row's value fields in edit order (null ends).
    double* Value(int row, int k);
};
