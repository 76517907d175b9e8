// The inspection report of the comparison: the text report in the log and the report folder
// with the picture of the view, the logo and the HTML page.
#include <cmath>
#include <ctime>
#include <fstream>
#include <system_error>

#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLUserInterface.h"
#include "platform/CQNLViewHost.h"
#include "platform/StrFormat.h"
#include "resources/QnlBitmaps.h"
#include "tools/inspection/CCompareNewDlg.h"
#include "tools/inspection/ReportText.h"

namespace {

float Percent(int count, int total)
{
    return total > 0 ? static_cast<float>(count) / static_cast<float>(total) * 100.0f : 0.0f;
}

// Appends the lowest bytes of value, least significant first as BMP files need it, whatever the
// byte order of the machine: 0x1234 in two bytes becomes 34 12. bytes may be at most 4.
void PutLE(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

void CCompareNewDlg::OnReport()
{
    // The scale as the fields give it now, also when the view has not drawn it yet.
    BuildColorScale();
    // Logged before any file is made, so the figures are there even when the folder cannot be
    // written.
    WriteTextReport();
    const std::filesystem::path page = CreateReport();
    // An empty path means CreateReport has already shown its message.
    if (!page.empty())
        QnlUI().OpenUrl(QnlFileUrl(page.string()));
}

// Each point lands either in one segment or in U, so the counts and U add up to N. The scale has
// to be built beforehand, since it sets the number of counters and the limits. Without distances
// the counters are all 0.
void CCompareNewDlg::CountSegments(std::vector<int>& counts, int& N, int& U) const
{
    counts.assign(m_Scale.Segments(), 0);
    N = U = 0;
    if (!m_pDistances)
        return;
    for (const std::vector<float>& list : m_pDistances->Lists()) {
        N += static_cast<int>(list.size());
        for (float v : list) {
            if (m_pDistances->IsUndefined(v))
                ++U;
            else
                ++counts[m_Scale.SegmentOf(v)];
        }
    }
}

void CCompareNewDlg::WriteTextReport()
{
    if (!m_pMonitor->GetOutputWindow())
        m_pMonitor->ShowOutputWindow();
    const CQNLDistanceStats stats = m_pDistances ? m_pDistances->Stats() : CQNLDistanceStats();
    m_pMonitor->Log("********** INSPECTION REPORT ***********\n");
    m_pMonitor->LogFormat("Maximum positive distance: %.5f\n", stats.maximum);
    m_pMonitor->LogFormat("Maximum negative distance: %.5f\n", stats.minimum);
    m_pMonitor->LogFormat("Average distance (%d values): %.5f\n", stats.count, stats.Average());
    m_pMonitor->LogFormat("RMS error (%d values): %.5f\n", stats.count, stats.Rms());
    std::vector<int> h;
    int N = 0, U = 0;
    CountSegments(h, N, U);
    const int S = m_Scale.Segments();
    const std::vector<float>& b = m_Scale.Boundaries();
    // Segments run from the largest distances to the smallest. The middle one is marked with
    // arrows: with S = 11 that is segment 5, between b[5] and b[4]. Behind it the two limits swap
    // places, so the one nearer the middle still comes first.
    for (int i = 0; i < S; ++i) {
        const float p = Percent(h[i], N);
        if (i == 0)
            m_pMonitor->LogFormat("%d points = %.2f percent greater than %.4f mm\n", h[i], p, b[0]);
        else if (i == S - 1)
            m_pMonitor->LogFormat("%d points = %.2f percent lesser than %.4f mm\n", h[i], p, b[S - 2]);
        else if (i == S / 2)
            m_pMonitor->LogFormat("--> %d points = %.2f percent between %.4f and %.4f mm <--\n", h[i], p, b[i],
                                  b[i - 1]);
        else if (i < S / 2)
            m_pMonitor->LogFormat("%d points = %.2f percent between %.4f and %.4f mm\n", h[i], p, b[i], b[i - 1]);
        else
            m_pMonitor->LogFormat("%d points = %.2f percent between %.4f and %.4f mm\n", h[i], p, b[i - 1], b[i]);
    }
    m_pMonitor->LogFormat("%d points = %.2f percent without correspondence\n", U, Percent(U, N));
    m_pMonitor->Log("********** END REPORT ***********\n");
}

std::filesystem::path CCompareNewDlg::MakeReportFolder(const std::filesystem::path& base, const std::string& stamp)
{
    std::error_code error;
    // A failure here is not tested on its own; create_directory below then fails too and sets
    // error again.
    std::filesystem::create_directories(base, error);
    // A second report within the same second gets a folder of its own.
    for (int k = 1; k < 1000; ++k) {
        const std::filesystem::path folder = base / (k == 1 ? stamp : stamp + "-" + std::to_string(k));
        // False without an error means the folder exists already, so the next suffix is tried:
        // stamp, stamp-2, stamp-3, up to stamp-999. A real error ends the search at once.
        if (std::filesystem::create_directory(folder, error))
            return folder;
        if (error)
            return {};
    }
    return {};
}

// The picture has to come before the page, which takes its height from the size SaveViewImage
// stores. When a step fails, files already written stay in the folder.
std::filesystem::path CCompareNewDlg::CreateReport()
{
    const std::filesystem::path base = m_ReportBase / "Reports";
    const std::filesystem::path folder = MakeReportFolder(base, QnlLocalTimeText("%Y%m%d-%H%M%S"));
    if (folder.empty()) {
        AfxMessageBox(StrFormat("The report folder could not be created in %s.", base.string().c_str()), MB_OK);
        return {};
    }
    auto failed = [](const std::filesystem::path& file) {
        AfxMessageBox(StrFormat("The report file %s could not be written.", file.string().c_str()), MB_OK);
        return std::filesystem::path();
    };
    const std::filesystem::path image = folder / "Image.bmp";
    if (!SaveViewImage(image))
        return failed(image);
    CQNLBitmap logo;
    const std::filesystem::path logoFile = folder / "Logo.bmp";
    // A logo that cannot be loaded does not stop the report; one that loads but cannot be written
    // does.
    if (QnlLoadBitmap(470, logo) &&
        !WriteBitmapFile(logoFile, logo.width, logo.height, logo.rowBytes, logo.pixels.data()))
        return failed(logoFile);
    const std::filesystem::path page = folder / "Report.html";
    if (!WriteHtmlReport(page))
        return failed(page);
    return page;
}

bool CCompareNewDlg::SaveViewImage(const std::filesystem::path& path)
{
    CQNLView* view = m_pDrawingView ? m_pDrawingView : m_pView;
    if (!view)
        return false;
    CQNLViewImage image;
    // State 2 draws the coloured objects only: no legend, marker or banner in the picture.
    m_nState = 2;
    const bool rendered = view->RenderImage(image, true);
    // Set back before the result is tested, so the legend and banner also return to the screen
    // after a failed rendering.
    m_nState = 1;
    if (!rendered)
        return false;
    m_nImageWidth = image.width;
    m_nImageHeight = image.height;
    return WriteBitmapFile(path, image.width, image.height, image.rowBytes, image.pixels.data());
}

// rows must hold height * rowBytes bytes, bottom row first. Readers work out the row length from
// the width, so rowBytes has to be width * 3 rounded up to a multiple of 4: 304 for a width of
// 101.
bool CCompareNewDlg::WriteBitmapFile(const std::filesystem::path& path, int width, int height, int rowBytes,
                                     const unsigned char* rows)
{
    const uint32_t imageSize = static_cast<uint32_t>(height) * static_cast<uint32_t>(rowBytes);
    std::string header;
    header += "BM";
    // The pixels follow 14 bytes of file header and 40 of info header, 54 in all. A picture of 100
    // x 50 has rows of 300 bytes, 15000 bytes of pixels and a file size of 15054.
    PutLE(header, 54 + imageSize, 4);
    PutLE(header, 0, 2);
    PutLE(header, 0, 2);
    PutLE(header, 54, 4);
    PutLE(header, 40, 4);
    PutLE(header, static_cast<uint32_t>(width), 4);
    // A positive height marks the rows as bottom-up.
    PutLE(header, static_cast<uint32_t>(height), 4);
    PutLE(header, 1, 2);
    PutLE(header, 24, 2);
    // No compression, so the pixel bytes follow as they are.
    PutLE(header, 0, 4);
    PutLE(header, imageSize, 4);
    for (int i = 0; i < 4; ++i)
        PutLE(header, 0, 4);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(header.data(), static_cast<std::streamsize>(header.size()));
    file.write(reinterpret_cast<const char*>(rows), static_cast<std::streamsize>(imageSize));
    file.close();
    return static_cast<bool>(file);
}
