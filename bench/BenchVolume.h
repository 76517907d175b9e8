#pragma once
// The 512^3 8-bit synthetic CT volume of the CT benchmarks: a sphere of radius 200 voxels about
// the volume's centre with a grey ramp across its surface (0.5 of full scale on it) and +-10
// grey levels of noise, 0.1 mm voxels, written once as a ".rek" to /tmp.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace bench_volume {

constexpr int kSide = 512;

// The voxels, slice after slice.
inline const std::vector<uint8_t>& Voxels()
{
    static const std::vector<uint8_t> voxels = [] {
        std::vector<uint8_t> v(size_t(kSide) * kSide * kSide);
        const float c = (kSide - 1) / 2.0f;
        uint32_t seed = 12345;
        for (int k = 0; k < kSide; ++k)
            for (int j = 0; j < kSide; ++j)
                for (int i = 0; i < kSide; ++i) {
                    const float d = std::sqrt((i - c) * (i - c) + (j - c) * (j - c) + (k - c) * (k - c)) - 200.0f;
                    const float grey = std::fmin(1.0f, std::fmax(0.0f, 0.5f - d / 4.0f)) * 235.0f + 10.0f;
                    seed = seed * 1664525u + 1013904223u;
                    const int noise = int(seed >> 24) % 21 - 10;
                    v[(size_t(k) * kSide + j) * kSide + i] = uint8_t(std::lround(std::fmin(255.0f, std::fmax(0.0f, grey + noise))));
                }
        return v;
    }();
    return voxels;
}

inline const std::filesystem::path& ModelFile()
{
    static const std::filesystem::path path = [] {
        const std::filesystem::path p = std::filesystem::temp_directory_path() / "qnl_bench_sphere512.rek";
        std::vector<unsigned char> header(2048, 0);
        const uint16_t sizes[4] = {kSide, kSide, 8, kSide};
        for (int i = 0; i < 4; ++i) {
            header[2 * i] = uint8_t(sizes[i] & 0xFF);
            header[2 * i + 1] = uint8_t(sizes[i] >> 8);
        }
        const float microns = 100.0f;
        std::memcpy(&header[584], &microns, 4);
        std::memcpy(&header[588], &microns, 4);
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), 2048);
        out.write(reinterpret_cast<const char*>(Voxels().data()), std::streamsize(Voxels().size()));
        return p;
    }();
    return path;
}

} // namespace bench_volume
