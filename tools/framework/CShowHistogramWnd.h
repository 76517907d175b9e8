#pragma once
// The chart window (template 284, resizable): one chart drawn over the whole client area, dark
// blue (0x400000) with light grey (0xC0C0C0) axes, grid and labels:
// - mode 0, a histogram of counts (with marks when the marks flag is set),
// - mode 1, a table of values over an index range (SetValues),
// - mode 2, an x-y plot (SetValuePair).
// A caller builds it with a title, hands over the data, calls Create and forgets it: the window
// owns itself and keeps its own copy of the data. Constant data, one value or one bin draw in
// the middle of their axis instead of dividing by a zero span.

#include <string>
#include <vector>

#include "platform/CQNLDialog.h"
#include "platform/CQNLOwnerDraw.h"

class CShowHistogramWnd : public CQNLDialog, private CQNLOwnerDrawControl {
public:
    explicit CShowHistogramWnd(std::string title, CQNLDialog* parent = nullptr);

    // Mode 1: the values, drawn from index first to last (both included).
    void SetValues(const std::vector<float>& values, int first, int last);
    // Mode 2: the points (x[i], y[i]).
    void SetValuePair(const std::vector<float>& x, const std::vector<float>& y);

    // The caption of the mode; the chart area drawn by the program.
    bool OnInitDialog() override;
    // The chart fills the new client area and is drawn again.
    void OnSize(int cx, int cy) override;
    void OnOK() override { DestroyWindow(); }
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override { delete this; }

    // Draws the chart of the mode into the rectangle (the area's client pixels).
    void DrawChart(CQNLDrawContext& dc, const CQNLRect& rect) const;

    // Histogram data and marks, filled directly by a caller.
    float m_fMin = 0;
    float m_fMax = 0;
    float m_fStepSize = 0;
    std::vector<int> m_Counts;
    std::vector<float> m_MarkValues;
    std::vector<float> m_MarkLower;
    std::vector<float> m_MarkUpper;
    // Marked points: table mode (indices, y) and plot mode (x, y).
    std::vector<int> m_MarkedIndices;
    std::vector<float> m_MarkedX;
    std::vector<float> m_MarkedY;
    std::string m_Title;
    bool m_bMarks = false;
    int m_nMode = 0;
    std::vector<float> m_Values;
    int m_nFirst = 0;
    int m_nLast = 0;
    std::vector<float> m_PlotX;
    std::vector<float> m_PlotY;

private:
    void DrawItem(const CQNLDrawItem& item) override;
    void DrawPlot(CQNLDrawContext& dc, int width, int height) const;
    void DrawTable(CQNLDrawContext& dc, int width, int height) const;
    void DrawHistogram(CQNLDrawContext& dc, int width, int height) const;
};
