// Transform files and scanner positions of the Velt tool box.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/math/CQNLMathCore.h"
#include "core/math/QnlRotationCheck.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgramSettings.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "scanmodules/velt/CVeltTools.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const char kErrorLoading[] = "Error loading trafoparams";

bool AskPath(const std::string& title, const std::string& filter, std::string& path)
{
    CQNLFileDialogRequest request;
    request.title = title;
    request.filter = filter;
    request.folder = QnlProgramSettings().dataPath;
    std::vector<std::string> paths;
    if (!QnlUI().FileDialog(request, paths) || paths.empty())
        return false;
    path = paths.front();
    return true;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Refuses the transform file with the message and the log line naming it and the reason.
int RefuseTransform(CQNLMonitor* monitor, const std::string& path, const std::string& why)
{
    const std::string text =
        StrFormat("%s from %s: %s", kErrorLoading, path.c_str(), why.empty() ? "the matrix is no rotation" : why.c_str());
    monitor->Log(text + "\n");
    AfxMessageBox(text);
    return -1;
}

// Why a transform of nine rotation values (row by row) and a translation is refused; empty when
// it is taken.
template <class T> std::string TransformRefusal(const T* R, const T* t)
{
    std::string why = QnlRotationRefusal(R);
    if (why.empty() && !(std::isfinite(t[0]) && std::isfinite(t[1]) && std::isfinite(t[2])))
        why = "the translation holds a value that is not a finite number";
    return why;
}

// Three numbers at the start of the next line.
bool ReadTriple(std::ifstream& file, double* v)
{
    std::string line;
    if (!std::getline(file, line))
        return false;
    float a, b, c;
    if (std::sscanf(line.c_str(), "%f %f %f", &a, &b, &c) != 3)
        return false;
    v[0] = a;
    v[1] = b;
    v[2] = c;
    return true;
}

} // namespace

int CVeltTools::ImportTrafo(float* t, float* R)
{
    std::string path;
    if (!AskPath("Import Trafo", "Trafos (*.bin)|*.bin|", path))
        return -1;
    return ReadBinaryTrafo(path, t, R);
}

int CVeltTools::ReadTrafoParams(const std::string& scanName, float* t, float* R, bool automatic)
{
    std::string path;
    if (automatic) {
        // The file must lie in the data folder itself: a name that holds a folder part would
        // reach elsewhere.
        if (scanName.find_first_of("/\\") != std::string::npos) {
            AfxMessageBox(kErrorLoading);
            return -1;
        }
        path = TrafoParamsPath(QnlProgramSettings().dataPath, scanName);
    } else if (!AskPath("Read trafoparams for " + scanName, "Trafoparams (*.RxT)|*.RxT|All Files (*.*)|*.*|", path))
        return -1;
    return ReadTextTrafo(path, t, R);
}

int CVeltTools::ReadBinaryTrafo(const std::string& path, float* t, float* R)
{
    std::ifstream file(path, std::ios::binary);
    float v[12];
    if (!file) {
        AfxMessageBox(kErrorLoading);
        return -1;
    }
    if (!file.read(reinterpret_cast<char*>(v), sizeof v))
        return RefuseTransform(m_pMonitor, path, "the file holds fewer than the 48 bytes of a transform");
    float rows[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rows[3 * r + c] = v[3 * c + r];
    // A matrix that is no rotation, or a value that is no number, would move the scan to a
    // wrong or a NaN place: the file is refused like an unreadable one.
    const std::string why = TransformRefusal(rows, v + 9);
    if (!why.empty() || !QnlTakeRigidTransform(rows, v + 9))
        return RefuseTransform(m_pMonitor, path, why);
    std::copy(rows, rows + 9, R);
    std::copy(v + 9, v + 12, t);
    return 0;
}

int CVeltTools::ReadTextTrafo(const std::string& path, float* t, float* R)
{
    std::ifstream file(path);
    if (!file) {
        AfxMessageBox(kErrorLoading);
        return -1;
    }
    double u[3], M[9]; // M column by column as the lines give it
    std::string ignored;
    // A line missing or without three numbers is refused without a message; the log says which.
    const auto missing = [&](int line) {
        m_pMonitor->LogFormat("%s from %s: line %d is missing or holds fewer than three numbers\n", kErrorLoading,
                              path.c_str(), line);
        return -1;
    };
    if (!ReadTriple(file, u))
        return missing(1);
    if (!std::getline(file, ignored))
        return missing(2);
    for (int c = 0; c < 3; ++c)
        if (!ReadTriple(file, M + 3 * c))
            return missing(3 + c);
    // R = S M S, t = S M u = R S u with S = diag(-1, 1, 1). As for the binary file: no
    // rotation, or no numbers, is no transform; a rotation written with few decimals is made
    // orthonormal first, and the shift follows the rotation taken.
    double Rd[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double m = M[3 * c + r];
            Rd[3 * r + c] = (r == 0) != (c == 0) ? -m : m;
        }
    const double Su[3] = {-u[0], u[1], u[2]};
    float rows[9], shift[3];
    const std::string refused = QnlRotationRefusal(Rd);
    const bool taken = refused.empty() && QnlTakeRotation(Rd);
    for (int r = 0; r < 3; ++r) {
        double mu = 0.0;
        for (int c = 0; c < 3; ++c) {
            rows[3 * r + c] = static_cast<float>(Rd[3 * r + c]);
            mu += Rd[3 * r + c] * Su[c];
        }
        shift[r] = static_cast<float>(mu);
    }
    if (!taken || !QnlIsRigidTransform(rows, shift))
        return RefuseTransform(m_pMonitor, path, !refused.empty() ? refused : TransformRefusal(rows, shift));
    std::copy(rows, rows + 9, R);
    std::copy(shift, shift + 3, t);
    return 0;
}

std::string CVeltTools::TrafoParamsPath(const std::string& folder, const std::string& scanName)
{
    const std::string name = scanName + ".5d.RxT";
    const std::filesystem::path exact = std::filesystem::path(folder) / name;
    std::error_code error;
    if (std::filesystem::exists(exact, error))
        return exact.string();
    const std::string wanted = Lower(name);
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (Lower(it->path().filename().string()) == wanted)
            return it->path().string();
    return exact.string();
}

int CVeltTools::TiltRotToDirection(int tilt, int rotation, float* direction)
{
    const double tiltRad = tilt * kPi / 180.0, rotRad = rotation * kPi / 180.0;
    direction[0] = static_cast<float>(std::cos(rotRad));
    direction[1] = static_cast<float>(-std::sin(rotRad));
    direction[2] = static_cast<float>(std::sin(tiltRad));
    return m_pMath->Normalize(direction[0], direction[1], direction[2]);
}

int CVeltTools::DirectionToTiltRot(const float* direction, int& tilt, int& rotation)
{
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(direction[k]))
            return -1;
    float hx = direction[0], hy = direction[1], hz = 0.0f;
    if (m_pMath->Normalize(hx, hy, hz) != 0)
        return -1;
    double phi = std::acos(std::clamp(static_cast<double>(hx), -1.0, 1.0));
    if (hy > 0.0f)
        phi = 2.0 * kPi - phi;
    const float up[3] = {0.0f, 0.0f, 1.0f};
    const double elevation = kPi / 2.0 - m_pMath->AngleBetween(direction, up);
    int rot = static_cast<int>(std::round(phi * 180.0 / kPi));
    if (rot < 0)
        rot += 360;
    else if (rot >= 360)
        rot -= 360;
    rotation = rot;
    tilt = static_cast<int>(std::round(elevation * 180.0 / kPi));
    return 0;
}

int CVeltTools::TrafoToTiltRot(const float* R, int& tilt, int& rotation)
{
    const float column[3] = {R[2], R[5], R[8]};
    DirectionToTiltRot(column, tilt, rotation);
    return 0;
}

void CVeltTools::UnpackPosition(int scanId, int& tilt, int& rotation)
{
    tilt = scanId & 0xFFFF;
    rotation = (scanId / 65536) & 0xFFFF;
}
