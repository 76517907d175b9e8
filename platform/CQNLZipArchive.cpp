#include "platform/CQNLZipArchive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <random>
#include <string>

namespace {
constexpr size_t kChunk = 1 << 20;
constexpr int kHeaderLength = 12;

// The traditional PKWARE stream cipher: three keys stirred by every plain byte.
class CZipCipher {
public:
    explicit CZipCipher(const std::string& password)
    {
        for (unsigned char c : password)
            Update(c);
    }
    unsigned char Encrypt(unsigned char plain)
    {
        const unsigned char cipher = plain ^ KeyByte();
        Update(plain);
        return cipher;
    }
    unsigned char Decrypt(unsigned char cipher)
    {
        const unsigned char plain = cipher ^ KeyByte();
        Update(plain);
        return plain;
    }

private:
    static uint32_t Crc(uint32_t crc, unsigned char b)
    {
        static const z_crc_t* table = get_crc_table();
        return static_cast<uint32_t>(table[(crc ^ b) & 0xFF]) ^ (crc >> 8);
    }
    unsigned char KeyByte() const
    {
        const uint32_t t = (m_Keys[2] | 2) & 0xFFFF;
        return static_cast<unsigned char>(((t * (t ^ 1)) >> 8) & 0xFF);
    }
    void Update(unsigned char c)
    {
        m_Keys[0] = Crc(m_Keys[0], c);
        m_Keys[1] = (m_Keys[1] + (m_Keys[0] & 0xFF)) * 134775813u + 1;
        m_Keys[2] = Crc(m_Keys[2], static_cast<unsigned char>(m_Keys[1] >> 24));
    }
    uint32_t m_Keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

uLong Crc32Of(const unsigned char* p, size_t length)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    for (size_t done = 0; done < length;) {
        const uInt chunk = static_cast<uInt>(std::min(length - done, kChunk));
        crc = crc32(crc, p + done, chunk);
        done += chunk;
    }
    return crc;
}

// Raw deflate (no zlib header) of the whole buffer, appended to out.
bool Deflate(const unsigned char* p, size_t length, std::vector<unsigned char>& out)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    size_t done = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (z.avail_in == 0 && done < length) {
            const size_t chunk = std::min(length - done, kChunk);
            z.next_in = const_cast<Bytef*>(p + done);
            z.avail_in = static_cast<uInt>(chunk);
            done += chunk;
        }
        const size_t old = out.size();
        out.resize(old + kChunk);
        z.next_out = out.data() + old;
        z.avail_out = static_cast<uInt>(kChunk);
        status = deflate(&z, done == length ? Z_FINISH : Z_NO_FLUSH);
        out.resize(old + kChunk - z.avail_out);
        if (status == Z_BUF_ERROR)
            status = Z_OK; // no progress possible in this round: feed more input or output
    }
    deflateEnd(&z);
    return status == Z_STREAM_END;
}

// Raw inflate of the whole buffer; fails when the output would exceed limit bytes.
bool Inflate(const std::vector<unsigned char>& in, size_t offset, uint64_t limit, std::vector<unsigned char>& out)
{
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    size_t done = offset;
    int status = Z_OK;
    while (status == Z_OK) {
        if (z.avail_in == 0 && done < in.size()) {
            const size_t chunk = std::min(in.size() - done, kChunk);
            z.next_in = const_cast<Bytef*>(in.data() + done);
            z.avail_in = static_cast<uInt>(chunk);
            done += chunk;
        }
        if (out.size() > limit)
            break;
        const size_t old = out.size();
        out.resize(old + kChunk);
        z.next_out = out.data() + old;
        z.avail_out = static_cast<uInt>(kChunk);
        status = inflate(&z, Z_NO_FLUSH);
        out.resize(old + kChunk - z.avail_out);
        if (status == Z_BUF_ERROR && z.avail_in == 0 && done == in.size())
            break; // the data ended before the stream did
        if (status == Z_BUF_ERROR)
            status = Z_OK;
    }
    inflateEnd(&z);
    return status == Z_STREAM_END && out.size() <= limit;
}
// Little-endian values of a byte buffer.
uint64_t LittleEndian(const std::vector<unsigned char>& b, size_t at, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes; i-- > 0;)
        v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
}

// The last position of a zip signature ("PK" and two bytes) in the buffer at or before from;
// npos when there is none.
size_t LastSignature(const std::vector<unsigned char>& b, size_t from, unsigned char c, unsigned char d)
{
    for (size_t i = std::min(from + 1, b.size() >= 4 ? b.size() - 3 : 0); i-- > 0;)
        if (b[i] == 'P' && b[i + 1] == 'K' && b[i + 2] == c && b[i + 3] == d)
            return i;
    return std::string::npos;
}

// The central directory that the archive's end record states, taken as the unzip library takes
// it: from the zip64 end record when a zip64 locator leads to one, else from the last end
// record. The directory lies just before the record that states it.
struct StatedDirectory {
    uint64_t size = 0;
    uint64_t start = 0;
};
bool FindStatedDirectory(std::ifstream& file, StatedDirectory& directory)
{
    file.clear();
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    if (length < 22)
        return false;
    // The end record with its longest comment, and the zip64 locator before it.
    const std::streamoff tailLength = std::min<std::streamoff>(length, 0xFFFF + 22 + 20);
    std::vector<unsigned char> tail(static_cast<size_t>(tailLength));
    file.seekg(length - tailLength);
    file.read(reinterpret_cast<char*>(tail.data()), tailLength);
    if (!file)
        return false;
    const size_t end = LastSignature(tail, tail.size() - 22, 5, 6);
    if (end == std::string::npos)
        return false;
    uint64_t record = static_cast<uint64_t>(length - tailLength) + end;
    directory.size = LittleEndian(tail, end + 12, 4);
    const size_t locator = LastSignature(tail, tail.size() - 20, 6, 7);
    if (locator != std::string::npos && LittleEndian(tail, locator + 4, 4) == 0 &&
        LittleEndian(tail, locator + 16, 4) == 1) {
        std::vector<unsigned char> zip64(56);
        const uint64_t at = LittleEndian(tail, locator + 8, 8);
        file.seekg(static_cast<std::streamoff>(at));
        file.read(reinterpret_cast<char*>(zip64.data()), static_cast<std::streamsize>(zip64.size()));
        if (file && LastSignature(zip64, 0, 6, 6) == 0) {
            directory.size = LittleEndian(zip64, 40, 8);
            record = at;
        }
    }
    file.clear();
    directory.start = record >= directory.size ? record - directory.size : 0;
    return true;
}

// The name in the directory header at offset, empty when none starts there.
std::string DirectoryNameAt(std::ifstream& file, uint64_t offset)
{
    std::vector<unsigned char> head(46);
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    if (!file || LastSignature(head, 0, 1, 2) != 0 || LittleEndian(head, 28, 2) > 255)
        return {};
    std::string name(LittleEndian(head, 28, 2), '\0');
    file.read(name.data(), static_cast<std::streamsize>(name.size()));
    return file ? name : std::string();
}
} // namespace

CQNLZipWriter::~CQNLZipWriter()
{
    Close();
}

bool CQNLZipWriter::Create(const std::string& path, const std::string& password)
{
    Close();
    m_pZip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    m_Password = password;
    return m_pZip != nullptr;
}

bool CQNLZipWriter::AddEntry(const std::string& name, const void* bytes, size_t length)
{
    if (!m_pZip || (length > 0 && !bytes))
        return false;
    const auto* p = static_cast<const unsigned char*>(bytes);
    const uLong crc = Crc32Of(p, length);
    const bool encrypt = !m_Password.empty();

    // Encryption header (ten random bytes and the two high bytes of the CRC), then the
    // deflated data, all through the cipher.
    std::vector<unsigned char> data;
    if (encrypt) {
        static std::mt19937 random(static_cast<unsigned>(std::time(nullptr)) ^ std::random_device{}());
        for (int i = 0; i < kHeaderLength - 2; ++i)
            data.push_back(static_cast<unsigned char>(random() & 0xFF));
        data.push_back(static_cast<unsigned char>((crc >> 16) & 0xFF));
        data.push_back(static_cast<unsigned char>((crc >> 24) & 0xFF));
    }
    if (!Deflate(p, length, data))
        return false;
    if (encrypt) {
        CZipCipher cipher(m_Password);
        for (unsigned char& c : data)
            c = cipher.Encrypt(c);
    }

    zip_fileinfo info{};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) {
        info.tmz_date.tm_sec = local.tm_sec;
        info.tmz_date.tm_min = local.tm_min;
        info.tmz_date.tm_hour = local.tm_hour;
        info.tmz_date.tm_mday = local.tm_mday;
        info.tmz_date.tm_mon = local.tm_mon;
        info.tmz_date.tm_year = local.tm_year + 1900;
    }
    const int zip64 = length >= 0xFFFFFFFFull || data.size() >= 0xFFFFFFFFull ? 1 : 0;
    if (zipOpenNewFileInZip4_64(m_pZip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                0, encrypt ? 1 : 0, zip64) != ZIP_OK)
        return false;
    bool ok = true;
    for (size_t done = 0; ok && done < data.size();) {
        const unsigned chunk = static_cast<unsigned>(std::min(data.size() - done, kChunk));
        ok = zipWriteInFileInZip(m_pZip, data.data() + done, chunk) == ZIP_OK;
        done += chunk;
    }
    return zipCloseFileInZipRaw64(m_pZip, length, crc) == ZIP_OK && ok;
}

bool CQNLZipWriter::Close()
{
    if (!m_pZip)
        return false;
    const bool ok = zipClose(m_pZip, nullptr) == ZIP_OK;
    m_pZip = nullptr;
    return ok;
}

CQNLZipReader::~CQNLZipReader()
{
    Close();
}

bool CQNLZipReader::Open(const std::string& path, const std::string& password)
{
    Close();
    m_Error.clear();
    m_pZip = unzOpen64(path.c_str());
    if (!m_pZip) {
        m_Error = "is missing or no zip archive";
        return false;
    }
    m_Password = password;
    unz_global_info64 global{};
    std::ifstream file(path, std::ios::binary);
    bool whole = unzGetGlobalInfo64(m_pZip, &global) == UNZ_OK && file.good();
    int status = whole ? unzGoToFirstFile(m_pZip) : UNZ_BADZIPFILE;
    uint64_t headers = 0; // bytes of the directory headers read
    for (; whole && status == UNZ_OK; status = unzGoToNextFile(m_pZip)) {
        unz_file_info64 info{};
        char name[1024];
        unz64_file_pos pos{};
        if (unzGetCurrentFileInfo64(m_pZip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof(name) || unzGetFilePos64(m_pZip, &pos) != UNZ_OK) {
            whole = false;
            break;
        }
        Entry entry;
        entry.name.assign(name, info.size_filename);
        entry.size = info.uncompressed_size;
        entry.stored = info.compressed_size;
        entry.position[0] = pos.pos_in_zip_directory;
        entry.position[1] = pos.num_of_file;
        entry.crc = info.crc;
        entry.flag = info.flag;
        entry.dosDate = info.dosDate;
        entry.method = static_cast<int>(info.compression_method);
        whole = LocalNameMatches(file, entry.name);
        headers += 46 + info.size_filename + info.size_file_extra + info.size_file_comment;
        m_Entries.push_back(std::move(entry));
    }
    // The walk ends only at the end of the list, with as many entries as the end record counts:
    // an entry that cannot be read, or a list shorter than the record, is a damaged directory,
    // never a shorter archive.
    if (!whole || status != UNZ_END_OF_LIST_OF_FILE || m_Entries.size() != global.number_entry) {
        Close();
        m_Error = "has a damaged directory";
        return false;
    }
    // The entries counted must also fill the directory the end record names: counts lowered
    // together (both of this disk and of all) leave directory headers unread, entries the
    // archive holds but the walk never reaches.
    StatedDirectory stated;
    if (!FindStatedDirectory(file, stated) || stated.size != headers) {
        const size_t counted = m_Entries.size();
        const std::string next = stated.size > headers ? DirectoryNameAt(file, stated.start + headers) : std::string();
        Close();
        m_Error = "has a damaged directory: its end record counts " + std::to_string(counted) +
                  " entries, whose headers take " + std::to_string(headers) + " bytes, but names a directory of " +
                  std::to_string(stated.size) + " bytes";
        if (!next.empty())
            m_Error += " (the entry \"" + next + "\" and what may follow it are not counted)";
        return false;
    }
    return true;
}

bool CQNLZipReader::LocalNameMatches(std::ifstream& file, const std::string& name)
{
    // The entry's local header ends with its name and extra field just before the data; the
    // name there must be the directory's (a changed byte in a directory name would otherwise
    // make the entry another one).
    if (unzOpenCurrentFile2(m_pZip, nullptr, nullptr, 1) != UNZ_OK)
        return false;
    const ZPOS64_T data = unzGetCurrentFileZStreamPos64(m_pZip);
    const int extra = unzGetLocalExtrafield(m_pZip, nullptr, 0);
    unzCloseCurrentFile(m_pZip);
    if (extra < 0 || data < static_cast<ZPOS64_T>(extra) + name.size())
        return false;
    std::string local(name.size(), '\0');
    file.clear();
    file.seekg(static_cast<std::streamoff>(data - static_cast<ZPOS64_T>(extra) - name.size()));
    file.read(local.data(), static_cast<std::streamsize>(local.size()));
    return file.good() && local == name;
}

void CQNLZipReader::Close()
{
    if (m_pZip)
        unzClose(m_pZip);
    m_pZip = nullptr;
    m_Entries.clear();
}

bool CQNLZipReader::WithinBounds(size_t index, uint64_t maxSize) const
{
    if (index >= m_Entries.size())
        return false;
    const Entry& entry = m_Entries[index];
    if (entry.size > maxSize)
        return false;
    return entry.size <= kRatioFreeSize || entry.size / kMaxRatio <= entry.stored;
}

bool CQNLZipReader::Extract(size_t index, std::vector<unsigned char>& bytes, uint64_t maxSize)
{
    bytes.clear();
    if (!m_pZip || !WithinBounds(index, maxSize))
        return false;
    const Entry& entry = m_Entries[index];
    if (entry.method != 0 && entry.method != Z_DEFLATED)
        return false;
    unz64_file_pos pos{entry.position[0], entry.position[1]};
    int method = 0, level = 0;
    if (unzGoToFilePos64(m_pZip, &pos) != UNZ_OK || unzOpenCurrentFile2(m_pZip, &method, &level, 1) != UNZ_OK)
        return false;
    // The raw (encrypted, compressed) data, as much as the file really holds.
    std::vector<unsigned char> raw;
    bool ok = true;
    for (;;) {
        const size_t old = raw.size();
        raw.resize(old + kChunk);
        const int got = unzReadCurrentFile(m_pZip, raw.data() + old, static_cast<unsigned>(kChunk));
        raw.resize(old + (got > 0 ? got : 0));
        if (got <= 0) {
            ok = got == 0;
            break;
        }
    }
    unzCloseCurrentFile(m_pZip);
    if (!ok)
        return false;

    size_t offset = 0;
    if (entry.flag & 1) {
        if (raw.size() < kHeaderLength)
            return false;
        CZipCipher cipher(m_Password);
        for (unsigned char& c : raw)
            c = cipher.Decrypt(c);
        // The last header byte checks the password: the CRC's high byte, or with a data
        // descriptor the high byte of the file time.
        const unsigned char check = (entry.flag & 8) ? static_cast<unsigned char>((entry.dosDate >> 8) & 0xFF)
                                                     : static_cast<unsigned char>((entry.crc >> 24) & 0xFF);
        if (raw[kHeaderLength - 1] != check)
            return false;
        offset = kHeaderLength;
    }
    if (entry.method == 0) {
        if (raw.size() - offset != entry.size)
            return false;
        bytes.assign(raw.begin() + static_cast<std::ptrdiff_t>(offset), raw.end());
    } else {
        bytes.reserve(static_cast<size_t>(std::min<uint64_t>(entry.size, 64u << 20)));
        if (!Inflate(raw, offset, entry.size, bytes)) {
            bytes.clear();
            return false;
        }
    }
    if (bytes.size() != entry.size || Crc32Of(bytes.data(), bytes.size()) != entry.crc) {
        bytes.clear();
        return false;
    }
    return true;
}
