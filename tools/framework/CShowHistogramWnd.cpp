#include "tools/framework/CShowHistogramWnd.h"

#include <algorithm>
#include <cmath>

#include "platform/StrFormat.h"
#include "resources/FrameworkWindowIds.h"

namespace {

constexpr COLORREF kBackground = 0x400000;
constexpr COLORREF kGrey = 0xC0C0C0;
constexpr COLORREF kRed = 255;
constexpr COLORREF kMarked = 0x80FF80;
constexpr COLORREF kMarkRange = 0xC04040;
constexpr COLORREF kMarkBin = 0x40FF40;
constexpr COLORREF kYellow = 0x00FFFF;
constexpr int kTop = 15;

// Position of v in [lo, hi] on the pixel span from a to b; a zero span puts it in the middle.
double Scale(double v, double lo, double hi, double a, double b)
{
    if (hi - lo == 0.0)
        return (a + b) / 2.0;
    return a + (v - lo) / (hi - lo) * (b - a);
}

// A red five-pixel cross (the pixel and its four neighbours).
void Cross(CQNLDrawContext& dc, int x, int y, COLORREF colour = kRed)
{
    dc.SetPixel(x, y, colour);
    dc.SetPixel(x - 1, y, colour);
    dc.SetPixel(x + 1, y, colour);
    dc.SetPixel(x, y - 1, colour);
    dc.SetPixel(x, y + 1, colour);
}

void MarkedPoint(CQNLDrawContext& dc, int x, int y)
{
    dc.Ellipse({x - 3, y - 3, x + 4, y + 4}, kMarked, kMarked);
}

// A line including its end point.
void FullLine(CQNLDrawContext& dc, int x0, int y0, int x1, int y1, COLORREF colour)
{
    dc.Line(x0, y0, x1, y1, colour);
    dc.SetPixel(x1, y1, colour);
}

void TextCentredAt(CQNLDrawContext& dc, int x, int y, const std::string& text)
{
    int cx = 0, cy = 0;
    dc.GetTextExtent(text, cx, cy);
    dc.TextOut(x - cx / 2, y, text, kGrey);
}

// Labels of the value axis, top down, at x = 15 centred on the rows of step s.
void ValueLabels(CQNLDrawContext& dc, int rows, int s, int h, double lo, double hi, const char* format, bool integer)
{
    for (int k = rows; k >= 0; --k) {
        const double v = lo + static_cast<double>(k) / rows * (hi - lo);
        const std::string text = integer ? StrFormat(format, static_cast<int>(v)) : StrFormat(format, v);
        dc.TextOut(15, kTop + (rows - k) * s - h / 2, text, kGrey);
    }
}

} // namespace

CShowHistogramWnd::CShowHistogramWnd(std::string title, CQNLDialog* parent)
    : CQNLDialog(IDD_HISTOGRAM, parent), m_Title(std::move(title))
{
}

void CShowHistogramWnd::SetValues(const std::vector<float>& values, int first, int last)
{
    m_Values = values;
    m_nFirst = first;
    m_nLast = last;
    m_nMode = 1;
}

void CShowHistogramWnd::SetValuePair(const std::vector<float>& x, const std::vector<float>& y)
{
    m_PlotX = x;
    m_PlotY = y;
    m_nMode = 2;
}

bool CShowHistogramWnd::OnInitDialog()
{
    CQNLDialog::OnInitDialog();
    if (m_nMode == 1)
        SetWindowText(StrFormat("Table %s: from %d to %d", m_Title.c_str(), m_nFirst, m_nLast));
    else if (m_nMode == 2)
        SetWindowText(StrFormat("Plot %s", m_Title.c_str()));
    else
        SetWindowText(StrFormat("Histogram %s: %d steps, size of step: %.5f", m_Title.c_str(),
                                static_cast<int>(m_Counts.size()), m_fStepSize));
    SetOwnerDraw(IDC_CHART_AREA, this);
    int cx = 0, cy = 0;
    GetClientSize(cx, cy);
    OnSize(cx, cy);
    return true;
}

void CShowHistogramWnd::OnSize(int cx, int cy)
{
    MoveDlgItem(IDC_CHART_AREA, {0, 0, cx, cy});
    InvalidateControl(IDC_CHART_AREA);
}

void CShowHistogramWnd::DrawItem(const CQNLDrawItem& item)
{
    if (item.dc)
        DrawChart(*item.dc, item.rect);
}

void CShowHistogramWnd::DrawChart(CQNLDrawContext& dc, const CQNLRect& rect) const
{
    dc.FillSolidRect(rect, kBackground);
    if (m_nMode == 2)
        DrawPlot(dc, rect.Width(), rect.Height());
    else if (m_nMode == 1)
        DrawTable(dc, rect.Width(), rect.Height());
    else
        DrawHistogram(dc, rect.Width(), rect.Height());
}

void CShowHistogramWnd::DrawPlot(CQNLDrawContext& dc, int width, int height) const
{
    const size_t n = std::min(m_PlotX.size(), m_PlotY.size());
    if (n == 0)
        return;
    const auto [yminIt, ymaxIt] = std::minmax_element(m_PlotY.begin(), m_PlotY.begin() + n);
    const auto [xminIt, xmaxIt] = std::minmax_element(m_PlotX.begin(), m_PlotX.begin() + n);
    const double ymin = *yminIt, ymax = *ymaxIt, xmin = *xminIt, xmax = *xmaxIt;
    int w = 0, h = 0;
    dc.GetTextExtent(StrFormat("%.4f", ymax), w, h);
    const int s = (height - h - 40) / 10, b = kTop + 10 * s;
    ValueLabels(dc, 10, s, h, ymin, ymax, "%.4f", false);
    const int x0 = w + 25, x1 = width - 40, xm = (w + width - 15) / 2;
    const double labels[3] = {xmin, xmax, (xmin + xmax) / 2};
    const int ticks[3] = {x0, x1, xm};
    for (int k = 0; k < 3; ++k) {
        dc.Line(ticks[k], b + 5, ticks[k], b, kGrey);
        TextCentredAt(dc, ticks[k], b + 10, StrFormat("%.4f", labels[k]));
    }
    for (int k = 0; k <= 10; ++k)
        dc.Line(w + 20, kTop + k * s, width - 39, kTop + k * s, kGrey);
    auto X = [&](double x) { return static_cast<int>(Scale(x, xmin, xmax, x0, x1)); };
    auto Y = [&](double y) { return static_cast<int>(Scale(y, ymin, ymax, b, kTop)); };
    for (size_t i = 1; i < n; ++i)
        dc.Line(X(m_PlotX[i - 1]), Y(m_PlotY[i - 1]), X(m_PlotX[i]), Y(m_PlotY[i]), kGrey);
    for (size_t i = 0; i < n; ++i)
        Cross(dc, X(m_PlotX[i]), Y(m_PlotY[i]));
    for (size_t i = 0; i < m_MarkedX.size() && i < m_MarkedY.size(); ++i)
        MarkedPoint(dc, X(m_MarkedX[i]), Y(m_MarkedY[i]));
}

void CShowHistogramWnd::DrawTable(CQNLDrawContext& dc, int width, int height) const
{
    const int first = std::max(m_nFirst, 0), last = std::min(m_nLast, static_cast<int>(m_Values.size()) - 1);
    if (last < first)
        return;
    const auto [vminIt, vmaxIt] = std::minmax_element(m_Values.begin() + first, m_Values.begin() + last + 1);
    const double vmin = *vminIt, vmax = *vmaxIt;
    int w = 0, h = 0;
    dc.GetTextExtent(StrFormat("%.6f", vmax), w, h);
    const int s = (height - h - 40) / 10, b = kTop + 10 * s;
    ValueLabels(dc, 10, s, h, vmin, vmax, "%.6f", false);
    const int xr = w + ((width - w - 40) / 10) * 10 + 25, x0 = w + 25;
    const int k = std::max(1, static_cast<int>((last - first) / 10.0));
    for (int j = 0; j <= 10; ++j)
        dc.Line(w + 20, kTop + j * s, xr + 1, kTop + j * s, kGrey);
    // One value sits at the left end.
    auto X = [&](int i) { return last == first ? x0 : x0 + (i - first) * (xr - x0) / (last - first); };
    auto Y = [&](double v) { return static_cast<int>(Scale(v, vmin, vmax, b, kTop)); };
    for (int i = first + 1; i <= last; ++i)
        dc.Line(X(i - 1), Y(m_Values[i - 1]), X(i), Y(m_Values[i]), kGrey);
    for (int i = first, c = 0; i <= last; ++i, ++c) {
        Cross(dc, X(i), Y(m_Values[i]));
        if (c % k == 0 || i == last) {
            dc.Line(X(i), b + 5, X(i), b, kGrey);
            TextCentredAt(dc, X(i), b + 10, StrFormat("%03d", i));
        }
    }
    for (size_t i = 0; i < m_MarkedIndices.size() && i < m_MarkedY.size(); ++i)
        MarkedPoint(dc, X(m_MarkedIndices[i]), Y(m_MarkedY[i]));
}

void CShowHistogramWnd::DrawHistogram(CQNLDrawContext& dc, int width, int height) const
{
    const int n = static_cast<int>(m_Counts.size());
    if (n == 0)
        return;
    const int cmax = *std::max_element(m_Counts.begin(), m_Counts.end());
    int w = 0, h = 0, unused = 0;
    dc.GetTextExtent(StrFormat("%d", cmax), w, unused);
    dc.GetTextExtent(StrFormat("%.5f %.5f %.5f %.5f %.5f", m_fMin, m_fMin, m_fMin, m_fMax, m_fMax), unused, h);
    const int s = (height - h - 40) / 9, b = kTop + 9 * s;
    ValueLabels(dc, 9, s, h, 0.0, cmax, "%d", true);
    const int x0 = w + 25, q = (width - w - 40) / 4;
    for (int j = 0; j <= 4; ++j) {
        const int x = x0 + j * q;
        dc.Line(x, b + 5, x, b, kGrey);
        const std::string text = StrFormat("%.5f", m_fMin + j * (m_fMax - m_fMin) / 4);
        int cx = 0, cy = 0;
        dc.GetTextExtent(text, cx, cy);
        dc.TextOut(j == 0 ? x : j == 4 ? x - cx : x - cx / 2, b + 10, text, kGrey);
    }
    for (int j = 0; j <= 9; ++j)
        dc.Line(w + 20, kTop + j * s, x0 + 4 * q + 1, kTop + j * s, kGrey);
    // One bin stands at the left end; an all-zero histogram draws its bars flat.
    auto X = [&](int i) { return n == 1 ? x0 : x0 + i * (4 * q) / (n - 1); };
    auto Y = [&](int c) { return cmax == 0 ? b : b - static_cast<int>(static_cast<double>(c) / cmax * (b - kTop)); };
    auto bar = [&](int i, COLORREF pen) {
        FullLine(dc, X(i), b, X(i), Y(m_Counts[i]), pen);
    };
    for (int i = 0; i < n; ++i) {
        bar(i, kGrey);
        Cross(dc, X(i), Y(m_Counts[i]));
    }
    if (!m_bMarks || m_fStepSize == 0.0f)
        return;
    auto bin = [&](float v) { return static_cast<int>((v - m_fMin) / m_fStepSize); };
    for (size_t m = 0; m < m_MarkLower.size() && m < m_MarkUpper.size(); ++m)
        for (int i = std::max(bin(m_MarkLower[m]), 0); i <= std::min(bin(m_MarkUpper[m]), n - 1); ++i)
            bar(i, kMarkRange);
    for (float value : m_MarkValues) {
        const int i = std::clamp(bin(value), 0, n - 1);
        bar(i, kMarkBin);
        Cross(dc, X(i), Y(m_Counts[i]), kYellow);
    }
}
