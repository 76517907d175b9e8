// What a run of the automated construction found of each marking kind, for its message: the
// vertices of each kind's colour, the curves traced and the elements built from them, and
// whether the model carries colours of its own over much of its surface (a labelled or colour
// scan), which a generous tolerance takes for markings.
#include <array>
#include <cmath>
#include <string>

#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

// A vertex farther than this colour distance from the model's main colour carries a colour of
// its own (or a marking): the scanner's shading of plaster stays well within it.
constexpr float kMainColourReach = 100.0f;

const char* const kKindNames[CCastAutoLineDetection::kMarkingKinds] = {"retention area", "base", "clasp",
                                                                       "occlusal rest", "finish line"};

// A count with thousands separated by commas.
std::string Grouped(int n)
{
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<size_t>(i), ",");
    return digits;
}

std::string Counted(int n, const char* one, const char* many)
{
    return Grouped(n) + " " + (n == 1 ? one : many);
}

// The mean colour of the fullest bin of the colours taken 16 levels a channel, as a triple.
std::array<unsigned char, 3> MainColour(const CObjTriMesh& mesh)
{
    std::vector<int> count(4096, 0);
    std::vector<std::array<long, 3>> sum(4096, {0, 0, 0});
    for (const CQNLPt& p : mesh.m_Points) {
        const int r = (p.colour >> 16) & 255, g = (p.colour >> 8) & 255, b = p.colour & 255;
        const size_t bin = static_cast<size_t>((r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
        ++count[bin];
        sum[bin][0] += r;
        sum[bin][1] += g;
        sum[bin][2] += b;
    }
    size_t fullest = 0;
    for (size_t bin = 1; bin < count.size(); ++bin)
        if (count[bin] > count[fullest])
            fullest = bin;
    std::array<unsigned char, 3> triple{0, 0, 0};
    if (count[fullest] > 0)
        for (int c = 0; c < 3; ++c)
            triple[static_cast<size_t>(c)] = static_cast<unsigned char>(sum[fullest][static_cast<size_t>(c)] / count[fullest]);
    return triple;
}

} // namespace

void CCastAutoLineDetection::CountMarkingVertices(const CObjTriMesh& coloured)
{
    const CCastMarkingKind* kinds[kMarkingKinds] = {&m_Settings.retentionArea, &m_Settings.base, &m_Settings.clasp,
                                                    &m_Settings.occlusalRest, &m_Settings.finishLine};
    for (int k = 0; k < kMarkingKinds; ++k) {
        m_Found[k] = CMarkingFound{};
        if (!kinds[k]->On())
            continue;
        const auto triple = kinds[k]->Triple();
        const float tolerance = static_cast<float>(kinds[k]->tolerance);
        int n = 0;
        for (const CQNLPt& p : coloured.m_Points)
            n += ColourDistance(triple.data(), p.colour) <= tolerance ? 1 : 0;
        m_Found[k].vertices = n;
    }
    m_fOwnColourShare = 0;
    if (coloured.m_Points.empty())
        return;
    const auto main = MainColour(coloured);
    int own = 0;
    for (const CQNLPt& p : coloured.m_Points)
        own += ColourDistance(main.data(), p.colour) > kMainColourReach ? 1 : 0;
    m_fOwnColourShare = static_cast<float>(own) / static_cast<float>(coloured.m_Points.size());
}

std::string CCastAutoLineDetection::FoundMarkingsReport() const
{
    std::string report = "Markings found (model vertices of each marking colour within its tolerance):";
    for (int k = 0; k < kMarkingKinds; ++k) {
        const CMarkingFound& f = m_Found[k];
        report += StrFormat("\n%s colour: ", kKindNames[k]);
        if (f.vertices < 0) {
            report += "switched off";
            continue;
        }
        report += Counted(f.vertices, "vertex", "vertices");
        if (f.vertices > 0)
            report += ", " + Counted(f.curves, "curve", "curves") + " traced, " + Counted(f.built, "element", "elements") +
                      " built from them";
    }
    if (m_fOwnColourShare >= kOwnColourWarning)
        report += StrFormat("\nThe model carries colours of its own over %d %% of its surface (far from its main colour): "
                            "these colours may be taken for markings, and elements built where no pencil marking is. "
                            "Construction > Marking Colors sets the marking colours and their tolerances.",
                            static_cast<int>(std::lround(100 * m_fOwnColourShare)));
    return report;
}
