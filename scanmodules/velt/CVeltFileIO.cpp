#include "scanmodules/velt/CVeltFileIO.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/math/QnlSizeProduct.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "scanmodules/velt/VeltOptions.h"

namespace {

constexpr size_t kReservedPoints = 100000;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

enum class EPixel { kMeasured, kEmpty, kNotFinite };

// Appends the measured point of pixel (column, row). An empty pixel (z <= 0) is no point; nor is
// a pixel holding a value that is no number or infinite: no scanner measures such a point, and
// it would put the cloud's box and every later step out of reach. Both are skipped as the
// empty pixel is, keeping the later pixels' states in place.
EPixel AppendPixel(CObjPtCloud* cloud, float x, float y, float z, int column, int row)
{
    if (std::isfinite(z) && z <= 0.0f)
        return EPixel::kEmpty;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return EPixel::kNotFinite;
    CQNLPt p;
    p.x = x;
    p.y = -y;
    p.z = -z;
    p.nx = 1.0f;
    p.colour = 0xC0C0C0;
    p.state = QnlPackGridPosition(column, row);
    cloud->m_Points.push_back(p);
    return EPixel::kMeasured;
}

// Whether every value of the pose is a finite number.
bool AllFinite(const float* values, int count)
{
    for (int k = 0; k < count; ++k)
        if (!std::isfinite(values[k]))
            return false;
    return true;
}

void FinishScan(CQNLMonitor* monitor, const std::string& path, CObjPtCloud* cloud, int width, int height,
                int notFinite)
{
    if (notFinite > 0)
        monitor->LogFormat("Scan %s: %d pixels hold values that are not numbers and are skipped\n", path.c_str(),
                           notFinite);
    cloud->m_nScanId = QnlPackGridPosition(width, height);
    cloud->CalcBoundingBox();
}

// Why a ".3d" header cannot be read as a scan of the file, or null when it can.
const char* HeaderFault(bool read, int W, int H, int K, uint64_t& recordBytes, std::uintmax_t fileSize)
{
    if (!read || fileSize < static_cast<std::uintmax_t>(CVeltFileIO::kHeaderSize))
        return "the file is shorter than its header";
    if (W < 0 || H < 0)
        return "its grid size is negative";
    // The scan id holds the height in the upper 15 bits of a positive int and the width in the
    // lower 16: a larger grid would get a negative or another grid's id.
    if (W > CVeltFileIO::kMaxGridWidth || H > CVeltFileIO::kMaxGridHeight)
        return "its grid is larger than a scan id holds (65535 x 32767 pixels)";
    if (K < 3 || K > CVeltFileIO::kMaxFloatsPerPixel)
        return "a pixel record holds fewer than 3 or more than 64 values";
    if (!QnlSizeProduct({static_cast<uint64_t>(W), static_cast<uint64_t>(H), static_cast<uint64_t>(K), 4}, recordBytes) ||
        recordBytes > fileSize - static_cast<std::uintmax_t>(CVeltFileIO::kHeaderSize))
        return "the file holds fewer pixel records than its header announces";
    return nullptr;
}

// Logs why the scan is refused and says so.
int RefuseScan(CQNLMonitor* monitor, const std::string& path, const std::string& why)
{
    monitor->LogFormat("Error reading scan %s: %s\n", path.c_str(), why.c_str());
    AfxMessageBox(StrFormat("Error reading scan file %s: %s", path.c_str(), why.c_str()));
    return -1;
}

} // namespace

int CVeltFileIO::ReadBinaryScan(std::string path, CObjPtCloud* cloud, float* translation, float* rotation)
{
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return -1;
    std::error_code error;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, error);
    CQNLWaitCursor wait;
    QnlUI().SetStatusText("Loading data...", 0);

    double header[15];
    int32_t size[3];
    const bool headerRead = !error && std::fread(header, sizeof(double), 15, file.get()) == 15 &&
                            std::fread(size, sizeof(int32_t), 3, file.get()) == 3;
    const int W = headerRead ? size[0] : 0, H = headerRead ? size[1] : 0, K = headerRead ? size[2] : 0;
    // The pixel records the header announces must be in the file, their size multiplied without
    // overflow, and a record holds at most kMaxFloatsPerPixel values.
    uint64_t recordBytes = 0;
    if (const char* why = HeaderFault(headerRead && !error, W, H, K, recordBytes, error ? 0 : fileSize))
        return RefuseScan(m_pMonitor, path, why);

    const double* M = header;
    const double* T = header + 9;
    // R = D M^T D, t = D M^T T with D = diag(-1, 1, 1).
    float R[9], t[3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double sign = (r == 0) != (c == 0) ? -1.0 : 1.0;
            R[3 * r + c] = static_cast<float>(sign * M[3 * c + r]);
        }
    for (int r = 0; r < 3; ++r) {
        const double v = M[r] * T[0] + M[3 + r] * T[1] + M[6 + r] * T[2];
        t[r] = static_cast<float>(r == 0 ? -v : v);
    }
    if (!AllFinite(R, 9) || !AllFinite(t, 3))
        return RefuseScan(m_pMonitor, path, "its pose holds values that are not finite numbers");
    if (translation && rotation) {
        std::copy(R, R + 9, rotation);
        std::copy(t, t + 3, translation);
    }

    std::vector<float> record(static_cast<size_t>(K));
    const size_t start = cloud->m_Points.size();
    cloud->m_Points.reserve(start + kReservedPoints);
    int notFinite = 0;
    for (int i = 0; i < W; ++i)
        for (int j = 0; j < H; ++j) {
            // The size was checked: only a read error fails the read.
            if (std::fread(record.data(), sizeof(float), record.size(), file.get()) != record.size()) {
                cloud->m_Points.resize(start);
                return RefuseScan(m_pMonitor, path, "the file cannot be read to its end");
            }
            notFinite += AppendPixel(cloud, record[0], record[1], record[2], i, j) == EPixel::kNotFinite;
        }
    FinishScan(m_pMonitor, path, cloud, W, H, notFinite);
    return 0;
}

int CVeltFileIO::ReadTextScan(std::string path, CObjPtCloud* cloud)
{
    std::ifstream file(path);
    if (!file)
        return -1;
    const VeltOptions& options = QnlVeltOptions();
    const int W = options.ScanWidth, H = options.ScanHeight;
    const size_t start = cloud->m_Points.size();
    cloud->m_Points.reserve(start + kReservedPoints);
    int notFinite = 0;
    std::string line;
    for (int i = 0; i < W; ++i)
        for (int j = 0; j < H; ++j) {
            float x = 0, y = 0, z = 0, confidence = 1;
            const bool read = static_cast<bool>(std::getline(file, line));
            if (!read || std::sscanf(line.c_str(), "%f %f %f %f,", &x, &y, &z, &confidence) < 3) {
                // The cloud keeps only what it held before.
                cloud->m_Points.resize(start);
                m_pMonitor->LogFormat("Error reading scan %s: %s %d (column %d, row %d)\n", path.c_str(),
                                      read ? "no three numbers on line" : "no line left for pixel", i * H + j + 1, i,
                                      j);
                return -1;
            }
            notFinite += AppendPixel(cloud, x, y, z, i, j) == EPixel::kNotFinite;
        }
    FinishScan(m_pMonitor, path, cloud, W, H, notFinite);
    return 0;
}
