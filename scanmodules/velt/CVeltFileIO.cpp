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

// The measured point of pixel (column, row), or nothing for an empty pixel (z <= 0). False for
// a pixel that is not empty and holds a value that is no number or infinite: no scanner
// measures such a point, and it would put the cloud's box and every later step out of reach.
bool AppendPixel(CObjPtCloud* cloud, float x, float y, float z, int column, int row)
{
    if (std::isfinite(z) && z <= 0.0f)
        return true;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return false;
    CQNLPt p;
    p.x = x;
    p.y = -y;
    p.z = -z;
    p.nx = 1.0f;
    p.colour = 0xC0C0C0;
    p.state = QnlPackGridPosition(column, row);
    cloud->m_Points.push_back(p);
    return true;
}

// Whether every value of the pose is a finite number.
bool AllFinite(const float* values, int count)
{
    for (int k = 0; k < count; ++k)
        if (!std::isfinite(values[k]))
            return false;
    return true;
}

void FinishScan(CObjPtCloud* cloud, int width, int height)
{
    cloud->m_nScanId = QnlPackGridPosition(width, height);
    cloud->CalcBoundingBox();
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
    // The scan id holds the height in the upper 15 bits of a positive int and the width in the
    // lower 16: a larger grid would get a negative or another grid's id.
    const bool fits = headerRead && W >= 0 && H >= 0 && W <= kMaxGridWidth && H <= kMaxGridHeight && K >= 3 && K <= kMaxFloatsPerPixel &&
                      QnlSizeProduct({static_cast<uint64_t>(W), static_cast<uint64_t>(H), static_cast<uint64_t>(K), 4},
                                     recordBytes) &&
                      fileSize >= static_cast<std::uintmax_t>(kHeaderSize) &&
                      recordBytes <= fileSize - static_cast<std::uintmax_t>(kHeaderSize);
    if (!fits) {
        m_pMonitor->LogFormat("Error reading scan %s: the header does not fit the file\n", path.c_str());
        AfxMessageBox(StrFormat("Error reading scan file %s", path.c_str()));
        return -1;
    }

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
    if (!AllFinite(R, 9) || !AllFinite(t, 3)) {
        m_pMonitor->LogFormat("Error reading scan %s: its pose holds values that are not numbers\n", path.c_str());
        AfxMessageBox(StrFormat("Error reading scan file %s", path.c_str()));
        return -1;
    }
    if (translation && rotation) {
        std::copy(R, R + 9, rotation);
        std::copy(t, t + 3, translation);
    }

    std::vector<float> record(static_cast<size_t>(K));
    const size_t start = cloud->m_Points.size();
    cloud->m_Points.reserve(start + kReservedPoints);
    for (int i = 0; i < W; ++i)
        for (int j = 0; j < H; ++j) {
            // The size was checked: only a read error fails the read.
            const bool read = std::fread(record.data(), sizeof(float), record.size(), file.get()) == record.size();
            if (!read || !AppendPixel(cloud, record[0], record[1], record[2], i, j)) {
                cloud->m_Points.resize(start);
                if (read) {
                    m_pMonitor->LogFormat("Error reading scan %s: pixel %d, %d holds values that are not numbers\n",
                                          path.c_str(), i, j);
                    AfxMessageBox(StrFormat("Error reading scan file %s", path.c_str()));
                }
                return -1;
            }
        }
    FinishScan(cloud, W, H);
    return 0;
}

int CVeltFileIO::ReadTextScan(std::string path, CObjPtCloud* cloud)
{
    std::ifstream file(path);
    if (!file)
        return -1;
    const VeltOptions& options = QnlVeltOptions();
    const int W = options.ScanWidth, H = options.ScanHeight;
    cloud->m_Points.reserve(cloud->m_Points.size() + kReservedPoints);
    std::string line;
    for (int i = 0; i < W; ++i)
        for (int j = 0; j < H; ++j) {
            if (!std::getline(file, line))
                return -1;
            float x = 0, y = 0, z = 0, confidence = 1;
            if (std::sscanf(line.c_str(), "%f %f %f %f,", &x, &y, &z, &confidence) < 3 ||
                !AppendPixel(cloud, x, y, z, i, j))
                return -1;
        }
    FinishScan(cloud, W, H);
    return 0;
}
