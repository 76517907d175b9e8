#pragma once
// The text of a jaw-alignment scan file ".dat", parsed from memory: a "%d  %d" size line (n
// grid lines of m depth values; the values may lie over the lines in any layout, one a line or
// rows wrapped), the n x m values, then the scan's transform line of 12 floats (rotation
// column by column, then translation). The write-back keeps everything up to the end of the
// last grid value's line byte for byte and replaces only what follows it.

#include <cstddef>
#include <string>
#include <string_view>

class CQNLJawAlignScanText {
public:
    // Parses the text (kept by view: it must outlive this object). False when the first line is
    // not exactly two integers of at least 0, their product is more values than the text has
    // bytes (multiplied without overflow), or fewer values follow.
    bool Parse(std::string_view text);
    // 0 with the transform line's 12 values (the identity when fewer than 12 numbers follow
    // the grid); -1 when the line's values are not all finite or its matrix is no rotation
    // (QnlIsRotation).
    int Transform(float* transform) const;
    // The text with everything behind the grid replaced by the transform line ("%f" values,
    // the file's own line end).
    std::string WithTransform(const float* transform) const;

    // The whole file; false when it cannot be read.
    static bool Load(const std::string& path, std::string& text);

private:
    std::string_view m_Text;
    size_t m_nGridEnd = 0; // behind the last grid value's line (its line end included)
    float m_Transform[12] = {};
    int m_nTransformValues = 0;
};
