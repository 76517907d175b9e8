#pragma once
// Hostile zip archives for the archive readers' tests and fuzz seeds: an entry of zero bytes
// deflated a thousand to one (streamed, so writing it takes no memory of its inflated size), and
// entries whose directory declares more than their data holds, as zip64 when asked.

#include <minizip/zip.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace QnlZipBombs {

// The raw deflate stream of `zeros` zero bytes and the check sum of those bytes.
inline void DeflateZeros(uint64_t zeros, std::vector<unsigned char>& out, uLong& crc)
{
    const std::vector<unsigned char> block(1u << 20, 0);
    crc = crc32(0L, Z_NULL, 0);
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    unsigned char buffer[1 << 16];
    uint64_t left = zeros;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (z.avail_in == 0 && left > 0) {
            const uInt n = static_cast<uInt>(left < block.size() ? left : block.size());
            z.next_in = const_cast<Bytef*>(block.data());
            z.avail_in = n;
            crc = crc32(crc, block.data(), n);
            left -= n;
        }
        z.next_out = buffer;
        z.avail_out = sizeof(buffer);
        status = deflate(&z, left == 0 && z.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof(buffer) - z.avail_out));
    }
    deflateEnd(&z);
}

struct Entry {
    std::string name;
    uint64_t zeros = 0;    // inflated size of the data: that many zero bytes
    uint64_t declared = 0; // the size the directory gives (0: the true size)
    bool zip64 = false;    // the entry's sizes in zip64 fields
};

// Writes an unencrypted archive of deflated zero entries; false when it could not be written.
inline bool WriteArchive(const std::string& path, const std::vector<Entry>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const Entry& e : entries) {
        std::vector<unsigned char> data;
        uLong crc = 0;
        DeflateZeros(e.zeros, data, crc);
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                           Z_BEST_COMPRESSION, 1, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                           0, e.zip64 ? 1 : 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZipRaw64(zip, e.declared ? e.declared : e.zeros, crc) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

} // namespace QnlZipBombs
