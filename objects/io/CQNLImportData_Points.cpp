// Text point files and grid scan files.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/math/QnlRotationCheck.h"
#include "core/math/QnlSizeProduct.h"
#include "core/services/CQNLProgramSettings.h"
#include "core/services/CQNLProgress.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "objects/io/CQNLTextLineReader.h"
#include "objects/io/ImportSupport.h"
#include "platform/CFile.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

// Reads two text formats into point clouds: plain coordinate lists and grids of z values. Both
// loaders pull lines through a CQNLTextLineReader, collect points in a local vector and touch the
// cloud only after the checks have passed, so a refused file leaves the cloud as it was. New
// points go behind those already held, then the bounding box is recomputed. The grid loader can
// also hand out a twelve-value placement, built by AnglesToTransform from six numbers before the
// grid or read from behind it. Both return 0 on success and -1 on failure.
int CQNLImportData::ReadASCIIPoints(std::string path, CObjPointCloud* cloud)
{
    CFile file;
    if (!QnlImport::OpenForReading(m_pMonitor, file, path, "Point", false))
        return -1;
    const uint64_t length = file.GetLength();
    // The length is capped to fit the %i format: a file of 3000000000 bytes is shown as
    // 2147483647.
    QnlUI().SetStatusText(StrFormat("Loading %s (%i Bytes)", std::filesystem::path(path).stem().c_str(),
                                    static_cast<int>(std::min<uint64_t>(length, INT32_MAX))),
                          0);
    CQNLTextLineReader lines(file);
    std::vector<float> xyz;
    std::string_view line;
    long long count = 0;
    bool ok = true;
    while (ok && lines.ReadLine(line)) {
        // Blank lines are counted too, so the number logged for a bad line matches the file.
        // Progress runs to 1000: 500 of 2000 bytes consumed gives 250.
        if (++count % 200 == 0 && length > 0 &&
            QnlProgress().SetProgress(static_cast<int>(lines.Consumed() * 1000 / length))) {
            // ESC: the cloud keeps the points it had.
            m_pMonitor->LogFormat("Point import: reading %s cancelled\n", path.c_str());
            ok = false;
            break;
        }
        if (CQNLTextLineReader::Trim(line).empty())
            continue;
        float p[3];
        // Only white space separates numbers: "1 2 3 9" gives 1, 2, 3 and ignores the rest, while
        // "1,2,3" stops at the comma and ends the import.
        ok = CQNLTextLineReader::ScanFloat(line, p[0]) && CQNLTextLineReader::ScanFloat(line, p[1]) &&
             CQNLTextLineReader::ScanFloat(line, p[2]);
        if (ok)
            xyz.insert(xyz.end(), p, p + 3);
        else
            m_pMonitor->LogFormat("Point import: %s: line %lld holds no three numbers\n", path.c_str(), count);
    }
    // ReadLine returns false for an over-long line as well as at the end of the file; without this
    // check a list cut off there would pass as complete.
    if (ok && lines.TooLong()) {
        m_pMonitor->LogFormat("Point import: %s: a line is too long\n", path.c_str());
        ok = false;
    }
    // A file without a single point is no point file (an empty file, only blank lines).
    if (ok && xyz.empty()) {
        m_pMonitor->LogFormat("Point import: %s: the file is empty (no points)\n", path.c_str());
        ok = false;
    }
    // Words such as "nan" and "inf" scan as numbers, so they have to be caught here.
    if (ok && !QnlImport::AllFinite(xyz)) {
        m_pMonitor->LogFormat("Point import: %s: %s\n", path.c_str(), QnlImport::kNotNumbers);
        ok = false;
    }
    if (ok) {
        cloud->m_Points.reserve(cloud->m_Points.size() + xyz.size() / 3);
        // Lines add three values or none, so the size is a multiple of three and i + 2 stays in
        // range.
        for (size_t i = 0; i < xyz.size(); i += 3)
            cloud->AddPoint(xyz[i], xyz[i + 1], xyz[i + 2]);
        cloud->CalcBoundingBox();
    }
    QnlUI().SetStatusText("Ready", 0);
    QnlProgress().SetProgress(0);
    return ok ? 0 : -1;
}

// Fills T with nine rotation values followed by three translation values and logs them. The angles
// are in radians. With all angles 0 the rotation is the identity, and a translation of (1, 2, 3)
// ends up as -2, -1, 3 in T[9] to T[11].
void CQNLImportData::AnglesToTransform(const float* angles, const float* translation, float* T)
{
    const float ca = std::cos(angles[0]), sa = std::sin(angles[0]);
    const float cb = std::cos(angles[1]), sb = std::sin(angles[1]);
    const float cc = std::cos(angles[2]), sc = std::sin(angles[2]);
    T[0] = ca * cc + sa * sb * sc;
    T[1] = sa * sb * cc - ca * sc;
    T[2] = -sa * cb;
    T[3] = cb * sc;
    T[4] = cb * cc;
    T[5] = sb;
    T[6] = sa * cc - ca * sb * sc;
    T[7] = -sa * sc - ca * sb * cc;
    T[8] = ca * cb;
    // The first two components change places and sign. The grid points use the same convention: x
    // comes from the negated row and y from the negated column.
    T[9] = -translation[1];
    T[10] = -translation[0];
    T[11] = translation[2];
    double d[12];
    for (int i = 0; i < 12; ++i)
        d[i] = T[i];
    m_pMonitor->LogFormat("T = %.3f, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f\n", d[0], d[1],
                          d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11]);
}

int CQNLImportData::ReadGridScanFile(std::string path, CObjPtCloud* cloud, float* transform)
{
    const float s = QnlProgramSettings().scannerResolution;
    // The negated comparison also refuses NaN. The resolution is both the grid spacing and the
    // factor applied to the z values.
    if (!(s > 0.0f)) {
        m_pMonitor->LogFormat("Grid scan import: no scanner resolution is set\n");
        return -1;
    }
    CFile file;
    if (!QnlImport::OpenForReading(m_pMonitor, file, path, "Grid scan", false))
        return -1;
    CQNLTextLineReader lines(file);
    std::string_view line;
    if (!lines.ReadLine(line)) {
        m_pMonitor->LogFormat("Grid scan import: %s is empty\n", path.c_str());
        return -1;
    }
    // The transform is made here and handed out only when the whole file is read.
    static const float kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    float placed[12];
    bool transformSet = false;
    // Scanning moves the view it is given, so it works on a copy: a first line "3 4" stops at n =
    // 2 and is still whole when it is read below as the grid line.
    std::string_view probe = line;
    float six[6];
    int n = 0;
    while (n < 6 && CQNLTextLineReader::ScanFloat(probe, six[n]))
        ++n;
    if (n == 6) {
        m_pMonitor->LogFormat("Angle = %.3f, %.3f, %.3f, translation = %.3f, %.3f, %.3f\n", double(six[3]),
                              double(six[4]), double(six[5]), double(six[0]), double(six[1]), double(six[2]));
        if (transform) {
            // The translation is scaled like the points, so both end up in the same unit.
            const float translation[3] = {six[0] * s, six[1] * s, six[2] * s};
            AnglesToTransform(six + 3, translation, placed);
            transformSet = true;
        }
        if (!lines.ReadLine(line)) {
            m_pMonitor->LogFormat("Grid scan import: %s has no grid line\n", path.c_str());
            return -1;
        }
    }
    long long rows = -1, columns = -1;
    // Rows come first in the file, then columns; "3 4" means 3 rows of 4 values.
    if (!CQNLTextLineReader::ScanInt(line, rows) || !CQNLTextLineReader::ScanInt(line, columns)) {
        m_pMonitor->LogFormat("Grid scan import: %s has no grid line\n", path.c_str());
        return -1;
    }
    m_pMonitor->LogFormat("Size = %d x %d\n", static_cast<int>(columns), static_cast<int>(rows));
    if (rows < 0 || columns < 0 || rows >= 65536 || columns >= 65536) {
        m_pMonitor->LogFormat("Grid scan import: %s: a grid of %lld x %lld cannot be stored\n", path.c_str(), rows,
                              columns);
        return -1;
    }
    std::vector<CQNLPt> points;
    // The reservation is capped because the grid size is only a claim of the file until its values
    // have been read.
    points.reserve(static_cast<size_t>(std::min(rows * columns, 100000LL)));
    // The stream starts on the line after the grid line, so text behind the two counts is ignored.
    // From here on the values may be spread over lines in any way.
    CQNLNumberStream values(lines);
    for (long long i = 0; i < rows; ++i)
        for (long long j = 0; j < columns; ++j) {
            float v;
            if (!values.Next(v)) {
                m_pMonitor->LogFormat("Grid scan import: %s ends before its last grid value\n", path.c_str());
                return -1;
            }
            // A zero marks a cell without a point. Its value is still consumed, so i and j stay in
            // step with the file.
            if (v == 0.0f)
                continue;
            CQNLPt p;
            // With s = 0.5, row 2, column 3 and value 4 give the point (-1, -1.5, 2).
            p.x = -static_cast<float>(i) * s;
            p.y = -static_cast<float>(j) * s;
            p.z = v * s;
            // Empty cells are dropped, so the index in the vector does not give the cell; the
            // state keeps it, column first.
            p.state = QnlPackGridPosition(static_cast<int>(j), static_cast<int>(i));
            points.push_back(p);
        }
    if (transform && !transformSet) {
        // Without a leading placement, the twelve numbers behind the grid are taken.
        int read = 0;
        while (read < 12 && values.Next(placed[read]))
            ++read;
        // A partly read transform is replaced as a whole, so file values and identity values never
        // mix.
        if (read < 12)
            std::copy(kIdentity, kIdentity + 12, placed);
    }
    // A transform line (or placement) that is no rotation, or no numbers, would put the scan
    // in a wrong or a NaN place: the file is refused. Orthonormality does not depend on the
    // order of the nine values.
    if (transform && !QnlTakeRigidTransform(placed, placed + 9)) {
        m_pMonitor->LogFormat("Grid scan import: %s: its transform is no rotation\n", path.c_str());
        return -1;
    }
    if (!QnlImport::AllFinite(points)) {
        m_pMonitor->LogFormat("Grid scan import: %s: %s\n", path.c_str(), QnlImport::kNotNumbers);
        return -1;
    }
    if (transform)
        std::copy(placed, placed + 12, transform);
    cloud->m_Points.insert(cloud->m_Points.end(), points.begin(), points.end());
    cloud->CalcBoundingBox();
    cloud->m_fAvgPointDistance = s;
    // The grid size is packed in the same order as the point states: columns, then rows.
    cloud->m_nScanId = QnlPackGridPosition(static_cast<int>(columns), static_cast<int>(rows));
    m_pMonitor->LogFormat("%s: %d points\n", path.c_str(), cloud->GetNumPoints());
    return 0;
}
