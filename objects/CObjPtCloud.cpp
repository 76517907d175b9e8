/*
 * Holds a point list by value and handles its copying, assignment, transformation, file records,
 * bounding box and editing. Centre, average distance and neighbour grid are derived from m_Points,
 * so the editing methods drop what their change makes stale: Clear and Append all three,
 * ReverseOrder the grid alone. An average distance of -1 stands for unknown, and
 * GetAvgPointDistance fills it in on demand. Write packs the fields with Put and the readers
 * unpack them with Take in the same order, so both sides have to change together.
 */
#include "objects/CObjPtCloud.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <omp.h>

#include "core/services/CQNLDocInterface.h"
#include "core/services/QnlThreads.h"

#include "core/math/CQNLQTrafo.h"
#include "platform/CFile.h"
#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"

namespace {

// One thread for small lists, all processors otherwise (the program-wide rule).
int ThreadsFor(size_t count)
{
    return QnlThreads::For(count);
}

constexpr size_t kRecordPointSize = 28; // position, normal, state
constexpr size_t kOldRecordPointSize = 24; // position, normal

// Put and Take go through memcpy because a field in the packed buffer need not be aligned for T,
// and both move the caller's pointer past the field. The caller must have sized the buffer
// beforehand. Values keep the machine's own byte order.
template <class T> void Put(unsigned char*& at, const T& value)
{
    std::memcpy(at, &value, sizeof(T));
    at += sizeof(T);
}
template <class T> T Take(const unsigned char*& at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    at += sizeof(T);
    return value;
}

// Reads a point count and count records of recordSize bytes (the tail bytes after them must
// also be present); false, with nothing consumed beyond the count, when the file is short.
bool ReadPointRecords(CFile& file, size_t recordSize, size_t tailSize, std::vector<CQNLPt>& out)
{
    int32_t count = 0;
    if (!file.ReadValue(count) || count < 0)
        return false;
    // Computed in 64 bits and compared with the rest of the file before the buffer is allocated,
    // so a damaged count fails here instead of requesting gigabytes. For two 28-byte points with a
    // 5-byte tail, 56 + 5 = 61 bytes must remain after the count.
    const uint64_t bytes = static_cast<uint64_t>(count) * recordSize;
    if (bytes + tailSize > file.BytesLeft())
        return false;
    std::vector<unsigned char> buffer(bytes);
    if (file.Read(buffer.data(), bytes) != bytes)
        return false;
    out.resize(static_cast<size_t>(count));
    const unsigned char* at = buffer.data();
    for (CQNLPt& p : out) {
        p.x = Take<float>(at);
        p.y = Take<float>(at);
        p.z = Take<float>(at);
        p.nx = Take<float>(at);
        p.ny = Take<float>(at);
        p.nz = Take<float>(at);
        // The 24-byte record carries no state, so its points keep the one a new CQNLPt starts
        // with.
        if (recordSize == kRecordPointSize)
            p.state = Take<int32_t>(at);
    }
    return true;
}

} // namespace

CObjPtCloud::CObjPtCloud()
{
    m_nType = kPtCloud;
    m_nDisplayMode = kPoints;
    m_NbList.reserve(1000);
}

// The base is default-constructed, not copied, so an attribute that CopyAttributes does not cover
// reaches the clone only by being assigned here by name.
CObjPtCloud::CObjPtCloud(const CObjPtCloud& other) : CQNLObject()
{
    m_NbList.reserve(1000);
    m_Points = other.m_Points;
    m_fAvgPointDistance = other.m_fAvgPointDistance;
    m_bHasNormals = other.m_bHasNormals;
    CopyAttributes(&other);
    m_nId = other.m_nId;
    m_nType = other.m_nType;
    m_Name = other.m_Name;
    m_nVisible = other.m_nVisible;
    m_nDisplayMode = other.m_nDisplayMode;
    m_GroupName = other.m_GroupName;
    m_Annotation = other.m_Annotation;
    m_fPointSize = other.m_fPointSize;
    m_LinkTag = other.m_LinkTag;
    m_nColor = other.m_nColor;
    m_nColorIndex = other.m_nColorIndex;
    m_DisplayFlags = other.m_DisplayFlags;
    std::memcpy(m_Center, other.m_Center, sizeof m_Center);
    m_bCenterValid = other.m_bCenterValid;
    m_fTransparency = other.m_fTransparency;
    m_nColorMode = other.m_nColorMode;
}

CObjPtCloud& CObjPtCloud::operator=(const CObjPtCloud& other)
{
    // Clear empties this list before the copy, so assigning a list to itself would lose its
    // points.
    if (&other == this)
        return *this;
    Clear();
    m_Points = other.m_Points;
    m_fAvgPointDistance = other.m_fAvgPointDistance;
    m_bHasNormals = other.m_bHasNormals;
    CopyAttributes(&other);
    return *this;
}

CObjPtCloud::~CObjPtCloud() = default;

int CObjPtCloud::CalcCenter()
{
    CalcCenterOfPoints(m_Points);
    return 0;
}

void CObjPtCloud::SetDisplayMode(int mode)
{
    // DrawSplats turns each square by the point's normal, hence the refusal; the previous mode
    // then stays. Set m_bHasNormals before asking for kFlat.
    if (mode == kFlat && !m_bHasNormals)
        return;
    m_nDisplayMode = mode;
}

void CObjPtCloud::Transform(const CQNLQTrafo& trafo)
{
    const long long n = static_cast<long long>(m_Points.size());
#pragma omp parallel for num_threads(ThreadsFor(m_Points.size()))
    // Each pass changes only its own point, so the threads need no lock.
    for (long long i = 0; i < n; ++i) {
        CQNLPt& p = m_Points[i];
        trafo.TransformPoint(p.x, p.y, p.z);
        trafo.TransformNormal(p.nx, p.ny, p.nz);
    }
}

int CObjPtCloud::Duplicate()
{
    if (!m_pDoc)
        return -1;
    CObjPtCloud* copy = new CObjPtCloud();
    copy->m_Points = m_Points;
    copy->m_fAvgPointDistance = m_fAvgPointDistance;
    // Has to precede the SetDisplayMode call below, which would otherwise turn down kFlat for the
    // copy.
    copy->m_bHasNormals = m_bHasNormals;
    copy->CopyAttributes(this);
    QnlDocCalls(m_pDoc)->AddObject(this, copy, 1);
    copy->SetGroupName("Copied");
    copy->SetDisplayMode(m_nDisplayMode);
    return 0;
}

void CObjPtCloud::GetInfo(std::string& text)
{
    const float distance = GetAvgPointDistance();
    // The loaded text serves as the format string, so its placeholders must remain an integer
    // followed by a floating-point value.
    text = StrFormat(QnlLoadString(278).c_str(), GetNumPoints(), static_cast<double>(distance));
}

bool CObjPtCloud::Read(CFile& file)
{
    std::vector<CQNLPt> points;
    // The record ends with the average distance (read here) and the has-normals byte (read by
    // the container).
    if (!ReadPointRecords(file, kRecordPointSize, sizeof(float) + 1, points))
        return false;
    float distance = -1.0f;
    if (!file.ReadValue(distance))
        return false;
    // The points are appended only after the distance has been read too, so a failed read leaves
    // the list as it was. A stored distance of -1 makes the next GetAvgPointDistance compute it.
    m_Points.insert(m_Points.end(), points.begin(), points.end());
    m_fAvgPointDistance = distance;
    return true;
}

bool CObjPtCloud::ReadOld(CFile& file)
{
    std::vector<CQNLPt> points;
    if (!ReadPointRecords(file, kOldRecordPointSize, 0, points))
        return false;
    m_Points.insert(m_Points.end(), points.begin(), points.end());
    return true;
}

bool CObjPtCloud::Write(CFile& file)
{
    const size_t n = m_Points.size();
    // Sized for count, points, distance and flag byte: two points make 4 + 56 + 4 + 1 = 65 bytes.
    // The Put calls below must fill exactly this much.
    std::vector<unsigned char> buffer(4 + kRecordPointSize * n + 4 + 1);
    unsigned char* at = buffer.data();
    Put(at, static_cast<int32_t>(n));
    for (const CQNLPt& p : m_Points) {
        Put(at, p.x);
        Put(at, p.y);
        Put(at, p.z);
        Put(at, p.nx);
        Put(at, p.ny);
        Put(at, p.nz);
        Put(at, static_cast<int32_t>(p.state));
    }
    Put(at, m_fAvgPointDistance);
    Put(at, static_cast<unsigned char>(m_bHasNormals ? 1 : 0));
    return file.Write(buffer.data(), buffer.size());
}

void CObjPtCloud::CalcBoundingBox()
{
    if (m_Points.empty()) {
        SetBoundingBox(0, 0, 0, 0, 0, 0);
        return;
    }
    // Seeded from the first point, not from zero, so a cloud away from the origin gets a tight
    // box: x values 5 and 7 give 5 to 7, not 0 to 7.
    float box[6] = {m_Points[0].x, m_Points[0].x, m_Points[0].y, m_Points[0].y, m_Points[0].z, m_Points[0].z};
    for (const CQNLPt& p : m_Points) {
        box[0] = std::min(box[0], p.x);
        box[1] = std::max(box[1], p.x);
        box[2] = std::min(box[2], p.y);
        box[3] = std::max(box[3], p.y);
        box[4] = std::min(box[4], p.z);
        box[5] = std::max(box[5], p.z);
    }
    SetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
}

void CObjPtCloud::Clear()
{
    m_Points.clear();
    DeleteGrid();
    m_bCenterValid = false;
    m_fAvgPointDistance = -1.0f;
}

void CObjPtCloud::Append(const CObjPtCloud* other)
{
    if (other && !other->m_Points.empty()) {
        const std::vector<CQNLPt> added = other->m_Points; // a copy also when other is this list
        m_Points.insert(m_Points.end(), added.begin(), added.end());
    }
    // Reached for a null or empty other as well, so the caches are dropped even when no point was
    // added.
    m_bCenterValid = false;
    m_fAvgPointDistance = -1.0f;
    DeleteGrid();
}

void CObjPtCloud::ReverseOrder()
{
    std::reverse(m_Points.begin(), m_Points.end());
    // Index 0 now holds the former last point, so a grid built over the old order no longer fits.
    // Centre and average distance do not depend on the order and stay.
    DeleteGrid();
}

float CObjPtCloud::GetAvgPointDistance()
{
    // With fewer than two points the computation leaves -1, so the caller gets a negative distance
    // and the next call tries again.
    if (m_fAvgPointDistance < 0.0f)
        CalcAvgPointDistance();
    return m_fAvgPointDistance;
}

