#pragma once
// Reader of the grid scans of the Velt module. A grid scan is one CObjPtCloud point per measured
// camera pixel (z > 0): position (x, -y, -z) of the file's (x, y, z), normal (1, 0, 0) until
// normals are computed, colour 0xC0C0C0, state column + 65536 x row; the cloud's scan id holds
// the grid size, height x 65536 + width. Pixels run column by column, rows inside a column.
//
// ".3d" (binary, little-endian): the scanner matrix M (9 doubles, row by row), translation T
// (3 doubles), 3 ignored doubles, width W, height H and floats per pixel K (int32 each), then
// W x H records of K floats whose first three are x, y, z.
// ".3dv" (text): one line "%f %f %f %f," (x, y, z, confidence) per pixel of the grid size of the
// module options ScanWidth x ScanHeight; a line of three numbers passes, the confidence is not
// kept.
//
// A pixel is skipped, as the empty pixel (z <= 0) is, when it holds a value that is not a finite
// number (NaN, infinite): no scanner measures such a point. The log counts those pixels. Both
// return 0, or -1 when the file cannot be read as a scan; the log says why, and the cloud holds
// what it held before.

#include <string>

#include "core/model/CQNLBase.h"

class CObjPtCloud;

class CVeltFileIO : public CQNLBase {
public:
    CVeltFileIO() = default;
    ~CVeltFileIO() override = default;

    // Appends the ".3d" scan to cloud. With both pose outputs given, the scan's pose in the
    // program's frame: rotation (9 floats row by row) R = D M^T D and translation t = D M^T T,
    // D = diag(-1, 1, 1), so that p' = R p + t. -1 (with a message, nothing appended) when the
    // file cannot be opened or its header does not fit the file: W or H negative, K below 3 or
    // above kMaxFloatsPerPixel, or fewer bytes than the header announces (a size beyond 64 bits
    // included), a grid wider than kMaxGridWidth or higher than kMaxGridHeight (the scan id
    // cannot hold it), or a pose value that is not a finite number; the message and the log
    // name the file and the reason. Scan id and point states are packed in unsigned arithmetic
    // (QnlPackGridPosition).
    int ReadBinaryScan(std::string path, CObjPtCloud* cloud, float* translation, float* rotation);
    // Appends the ".3dv" scan to cloud; -1 (the log names the line) when the file cannot be
    // opened, a line is missing or a line does not start with three numbers. A pixel of "inf",
    // "nan" or "1e999" is skipped.
    int ReadTextScan(std::string path, CObjPtCloud* cloud);

    // Size of the ".3d" header in bytes.
    static constexpr int kHeaderSize = 132;
    // The most floats a ".3d" pixel record may hold: position, normal, colour and confidence
    // values of a scanner take a dozen; a larger K is no scan (and would size the record buffer
    // by the file's word alone).
    static constexpr int kMaxFloatsPerPixel = 64;
    // The largest grid the scan id (height x 65536 + width, a positive int) holds.
    static constexpr int kMaxGridWidth = 65535;
    static constexpr int kMaxGridHeight = 32767;
};
