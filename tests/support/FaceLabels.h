#pragma once
// The per-face int "label" of a binary little-endian PLY whose faces are "list uchar int
// vertex_indices" followed by "int label" and whose vertices are three floats (the segmented
// intraoral scan of the shared data): one label per face, in file order. Empty when the file
// has another layout or is short.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<int> ReadPlyFaceLabels(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line, header;
    long vertices = -1, faces = -1;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string a, b;
        long n = 0;
        words >> a >> b >> n;
        if (a == "element" && b == "vertex")
            vertices = n;
        if (a == "element" && b == "face")
            faces = n;
        header += line + "\n";
        if (line == "end_header")
            break;
    }
    if (vertices < 0 || faces < 0 || header.find("property int label") == std::string::npos)
        return {};
    in.seekg(static_cast<std::streamoff>(vertices) * 12, std::ios::cur);
    std::vector<int> labels;
    labels.reserve(static_cast<size_t>(faces));
    for (long f = 0; f < faces; ++f) {
        unsigned char count = 0;
        if (!in.read(reinterpret_cast<char*>(&count), 1))
            return {};
        in.seekg(4 * static_cast<std::streamoff>(count), std::ios::cur);
        int32_t label = 0;
        if (!in.read(reinterpret_cast<char*>(&label), 4))
            return {};
        labels.push_back(label);
    }
    return labels;
}
