#include "registration/jawalign/CQNLJawAlignScanText.h"

#include <algorithm>
#include <cstdint>

#include "core/math/QnlRotationCheck.h"
#include "core/math/QnlSizeProduct.h"
#include "objects/io/CQNLTextLineReader.h"
#include "platform/CFile.h"
#include "platform/StrFormat.h"

bool CQNLJawAlignScanText::Parse(std::string_view text)
{
    m_Text = text;
    const size_t firstEnd = std::min(text.find('\n'), text.size());
    std::string_view sizeLine = text.substr(0, firstEnd);
    long long n = -1, m = -1;
    if (!CQNLTextLineReader::ScanInt(sizeLine, n) || !CQNLTextLineReader::ScanInt(sizeLine, m) || n < 0 || m < 0 ||
        !CQNLTextLineReader::Trim(sizeLine).empty())
        return false;
    // Every value takes at least one byte: a grid larger than the text is refused before the
    // values are counted (and n x m never overflows).
    std::string_view rest = text.substr(std::min(firstEnd + 1, text.size()));
    uint64_t count = 0;
    if (!QnlSizeProduct({static_cast<uint64_t>(n), static_cast<uint64_t>(m)}, count) || count > rest.size())
        return false;
    float v;
    for (uint64_t i = 0; i < count; ++i)
        if (!CQNLTextLineReader::ScanFloat(rest, v))
            return false;
    // The grid ends with the line of its last value (or with the size line for an empty grid);
    // a line end is only the grid's when nothing but blanks comes before it.
    size_t end = static_cast<size_t>(rest.data() - text.data());
    const size_t lineEnd = text.find('\n', end);
    if (lineEnd != std::string_view::npos && CQNLTextLineReader::Trim(text.substr(end, lineEnd - end)).empty())
        end = lineEnd + 1;
    m_nGridEnd = count == 0 ? std::min(firstEnd + 1, text.size()) : end;
    m_nTransformValues = 0;
    while (m_nTransformValues < 12 && CQNLTextLineReader::ScanFloat(rest, m_Transform[m_nTransformValues]))
        ++m_nTransformValues;
    return true;
}

int CQNLJawAlignScanText::Transform(float* transform) const
{
    static const float kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    if (m_nTransformValues < 12) {
        std::copy_n(kIdentity, 12, transform);
        return 0;
    }
    // Orthonormality and the determinant do not depend on the order of the nine values; a
    // rotation written with few decimals is taken made orthonormal.
    float taken[12];
    std::copy_n(m_Transform, 12, taken);
    if (!QnlTakeRigidTransform(taken, taken + 9))
        return -1;
    std::copy_n(taken, 12, transform);
    return 0;
}

std::string CQNLJawAlignScanText::WithTransform(const float* T) const
{
    const bool crlf = m_Text.find("\r\n") != std::string_view::npos;
    std::string text(m_Text.substr(0, m_nGridEnd));
    if (!text.empty() && text.back() != '\n')
        text += crlf ? "\r\n" : "\n";
    text += StrFormat("%f %f %f %f %f %f %f %f %f %f %f %f", T[0], T[1], T[2], T[3], T[4], T[5], T[6], T[7], T[8],
                      T[9], T[10], T[11]);
    text += crlf ? "\r\n" : "\n";
    return text;
}

bool CQNLJawAlignScanText::Load(const std::string& path, std::string& text)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return false;
    const uint64_t length = file.GetLength();
    if (length > text.max_size())
        return false;
    text.resize(static_cast<size_t>(length));
    return file.Read(text.data(), text.size()) == text.size();
}
