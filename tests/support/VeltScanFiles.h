#pragma once
// Writers of the Velt module's scan and transform files for tests: a ".3d" grid scan from its
// header values and pixel records, a "*.bin" transform and a text file of lines.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace velt_files {

// A ".3d" file: matrix M (row by row), translation T, three ignored doubles, W, H, K and the
// records (column by column, rows inside; K floats each). records may be shorter than the
// header says (a truncated file).
inline void WriteScan(const std::string& path, const double* M, const double* T, int W, int H, int K,
                      const std::vector<float>& records)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(M), 9 * sizeof(double));
    file.write(reinterpret_cast<const char*>(T), 3 * sizeof(double));
    const double ignored[3] = {7.0, 8.0, 9.0};
    file.write(reinterpret_cast<const char*>(ignored), sizeof ignored);
    const int32_t size[3] = {W, H, K};
    file.write(reinterpret_cast<const char*>(size), sizeof size);
    file.write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * sizeof(float)));
}

// A "*.bin" transform: the twelve values as given (rotation column by column, translation).
inline void WriteBinaryTrafo(const std::string& path, const std::vector<float>& values)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(float)));
}

inline void WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream file(path, std::ios::trunc);
    for (const std::string& line : lines)
        file << line << "\n";
}

} // namespace velt_files
