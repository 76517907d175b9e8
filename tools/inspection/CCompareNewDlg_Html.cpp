// The HTML page of the inspection report: a title block with the logo, the data and statistics
// in the left column, the share of every colour segment in the right one, and the picture of
// the view below. The page is ISO-8859-15 with CR LF line breaks; its labels are German.
#include <ctime>
#include <fstream>

#include "core/model/CQNLObject.h"
#include "platform/StrFormat.h"
#include "tools/inspection/CCompareNewDlg.h"
#include "tools/inspection/ReportText.h"

namespace {

// Collects the page in memory with plain "\n" breaks; encoding and writing happen once at the end
// of WriteHtmlReport.
class CPage {
public:
    void Line(const std::string& piece) { m_Text += piece + "\n"; }
    // Adds no line break, so the next Line continues on the same source line.
    void Piece(const std::string& piece) { m_Text += piece; }
    // A data row of the left column: label piece, value piece.
    void DataRow(const std::string& label, const std::string& value, bool first)
    {
        // Only the first row carries the width, which then holds for the whole column. The cells
        // are written without their row tags, so the caller has to have a row open.
        Line(first ? "<td style=\"vertical-align: top; width: 25%;\"><font size=\"-1\">" + label + "<br>"
                   : "<td style=\"vertical-align: top;\"><font size=\"-1\">" + label + "<br>");
        Line("</font></td>");
        Line("<td style=\"vertical-align: top;\"><font size=\"-1\">" + value + "<br>");
        Line("</font></td>");
    }
    // Belongs between two rows only: the first "<tr>" and the last "</tr>" of the table are
    // written by the caller.
    void NextRow()
    {
        Line("</tr>");
        Line("<tr>");
    }
    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
};

} // namespace

bool CCompareNewDlg::WriteHtmlReport(const std::filesystem::path& path) const
{
    // The name goes into the title and two table cells, so it is escaped once here. With several
    // measured objects the first one names the report; with none the name is empty.
    const std::string name = m_Objects.empty() ? std::string() : QnlHtmlEscape(m_Objects.front()->GetName());
    const CQNLDistanceStats stats = m_pDistances ? m_pDistances->Stats() : CQNLDistanceStats();
    std::vector<int> h;
    int N = 0, U = 0;
    // N includes the undefined points, so the segment shares and the "Ohne Abstandswert" share add
    // up to 100 percent apart from rounding. With N = 200, a segment of 50 points shows 25.00%.
    CountSegments(h, N, U);
    auto percent = [N](int count) { return N > 0 ? static_cast<float>(count) / static_cast<float>(N) * 100.0f : 0.0f; };
    const int S = m_Scale.Segments();
    const std::vector<float>& b = m_Scale.Boundaries();
    const std::vector<QnlRgb>& c = m_Scale.Colours();

    CPage page;
    page.Line("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
    page.Line("<html><head>");
    // The declared charset has to match the encoding QnlToLatin9Page produces at the end, or the
    // browser shows wrong characters.
    page.Line("<meta content=\"text/html; charset=ISO-8859-15\" http-equiv=\"content-type\">");
    page.Line("<title>Report " + name + "</title>");
    page.Line("<meta content=\"Tarvok Systems\" name=\"author\">");
    page.Line("</head><body>");
    page.Line("<table style=\"text-align: left; width: 800px; margin-left: auto; margin-right: auto;\" border=\"0\" "
              "cellpadding=\"2\" cellspacing=\"2\">");
    page.Line("<tbody>");
    page.Line("<tr>");
    page.Line("<td style=\"vertical-align: top;\">");
    page.Line("<table style=\"text-align: left; width: 100%;\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">");
    page.Line("<tbody>");
    page.Line("<tr>");
    // The source is relative, so the logo is looked up beside the page, where CreateReport puts
    // it, and the report folder can be moved as a whole.
    page.Line("<td style=\"vertical-align: top; width: 30%;\"><img style=\"width: 229px; height: 100px;\" alt=\"\" "
              "src=\"Logo.bmp\"></td>");
    page.Piece("<th style=\"text-align: center; vertical-align: middle;\"> <br>");
    page.Line("<h1 style=\"text-align: center; font-family: Arial;\">Inspection-Report</h1>");
    page.Line("</th>");
    page.Line("<td style=\"text-align: right; vertical-align: middle; width: 30%;\"><br>");
    page.Line("</td>");
    page.Line("</tr>");
    page.Line("</tbody>");
    page.Line("</table>");
    page.Line("<hr style=\"width: 100%; height: 2px; font-family: Arial;\"><font size=\"-1\"><br style=\"font-family: "
              "Arial;\">");
    page.Line("</font>");

    page.Line("<table style=\"text-align: left; width: 100%; font-family: Arial;\" border=\"1\" cellpadding=\"2\" "
              "cellspacing=\"2\">");
    page.Line("<tbody>");
    page.Line("<tr>");
    // Left half of the bordered table: an inner table with one label and one value cell per row.
    page.Line("<td style=\"vertical-align: top; width: 50%;\">");
    page.Line("<table style=\"text-align: left; width: 100%;\" border=\"0\" cellpadding=\"2\" cellspacing=\"2\">");
    page.Line("<tbody>");
    page.Line("<tr>");

    page.DataRow("Datensatz:", name + ".stl", true);
    page.NextRow();
    page.DataRow("Bezeichnung:", name, false);
    page.NextRow();
    page.DataRow("Bearbeiter:", "Tarvok Systems", false);
    page.NextRow();
    // Date and time are read while the page is built, not taken from the folder's stamp, so they
    // can be slightly later than the folder name.
    page.DataRow("Datum:", QnlLocalTimeText("%d. %B %Y"), false);
    page.NextRow();
    page.DataRow("Uhrzeit:", QnlLocalTimeText("%H:%M") + " Uhr", false);
    page.NextRow();
    page.DataRow("Anmerkung:", "Testfall", false);
    page.NextRow();
    // One ruled cell per column, so the line between data and statistics crosses both.
    for (int k = 0; k < 2; ++k) {
        page.Line("<td style=\"vertical-align: top;\">");
        page.Line("<hr style=\"width: 100%; height: 2px;\"></td>");
    }
    page.NextRow();
    page.DataRow("Messwerte:", StrFormat("%d", stats.count), false);
    page.NextRow();
    page.DataRow("Wertebereich:", StrFormat("%.5f bis +%.5f mm", stats.minimum, stats.maximum), false);
    page.NextRow();
    page.DataRow("Durchschnitt:", StrFormat("%.5f mm", stats.Average()), false);
    page.NextRow();
    page.DataRow("RMS-Fehler:", StrFormat("%.5f", stats.Rms()), false);
    page.Line("</tr>");
    page.Line("</tbody>");
    page.Line("</table>");
    page.Line("</td>");

    // Right half of the same outer row: one row per colour segment with label, share and colour
    // patch, and a last one for the undefined points.
    page.Line("<td style=\"vertical-align: top; width: 50%;\">");
    page.Line("<table style=\"text-align: left; width: 100%;\" border=\"0\" cellpadding=\"2\" cellspacing=\"2\">");
    page.Line("<tbody>");
    const std::string labelCell = "<td style=\"vertical-align: top; width: 60%;\"><font size=\"-1\">";
    // Boundaries fall with the index: segment 0 lies above b[0], the last one below b[S - 2], and
    // segment i between b[i] and b[i - 1]. Up to the middle the label starts with b[i], after it
    // with b[i - 1], so each range is given from its end nearer the middle segment. With S = 11,
    // segment 3 reads b[3] to b[2] and segment 7 reads b[6] to b[7]. Needs at least two segments.
    for (int i = 0; i < S; ++i) {
        page.Line("<tr>");
        if (i == 0)
            page.Line(labelCell + StrFormat("Mehr als %.4f mm:<br>", b[0]));
        else if (i == S - 1)
            page.Line(labelCell + StrFormat("Weniger als %.4f mm:<br>", b[S - 2]));
        else if (i <= S / 2)
            page.Line(labelCell + StrFormat("%.4f bis %.4f mm:<br>", b[i], b[i - 1]));
        else
            page.Line(labelCell + StrFormat("%.4f bis %.4f mm:<br>", b[i - 1], b[i]));
        page.Line("</font></td>");
        // Percent signs are doubled because the text passes through StrFormat; labelCell is joined
        // on after formatting and keeps its single one.
        page.Line(StrFormat("<td style=\"vertical-align: top; width: 20%%;\"><font size=\"-1\">%.2f%%<br>", percent(h[i])));
        page.Line("</font></td>");
        // Colour parts from 0 to 1 become 0 to 255, cut off and not rounded: 0.5 gives 127.
        page.Line(StrFormat("<td style=\"vertical-align: top; background-color: rgb(%d, %d, %d);\"><font "
                            "size=\"-1\"><br>",
                            static_cast<int>(c[i][0] * 255.0f), static_cast<int>(c[i][1] * 255.0f),
                            static_cast<int>(c[i][2] * 255.0f)));
        page.Line("</font></td>");
        page.Line("</tr>");
    }
    page.Line("<tr>");
    page.Line("<td style=\"vertical-align: top;\"><font size=\"-1\">Ohne Abstandswert:<br>");
    page.Line("</font></td>");
    page.Line(StrFormat("<td style=\"vertical-align: top;\"><font size=\"-1\">%.2f%%<br>", percent(U)));
    page.Line("</font></td>");
    // This grey is written out here, so a change to kUndefinedGrey does not reach the page by
    // itself.
    page.Line("<td style=\"vertical-align: top; background-color: rgb(192, 192, 192);\"><font size=\"-1\"><br>");
    page.Line("</font></td>");
    page.Line("</tr>");

    // Closes the segment table, its cell and row, and the bordered table, in that order; the cell
    // of the outermost table stays open for the picture.
    for (const char* piece : {"</tbody>", "</table>", "</td>", "</tr>", "</tbody>", "</table>", "<br>", "<br>", "<br>"})
        page.Line(piece);
    // The picture is shown 800 pixels wide at its own aspect ratio: 1600 x 900 gives a height of
    // 450. The size comes from SaveViewImage, which therefore has to run before this method.
    const int shownHeight =
        m_nImageWidth > 0 ? static_cast<int>(static_cast<float>(m_nImageHeight) * 800.0f / static_cast<float>(m_nImageWidth)) : 0;
    page.Line(StrFormat("<img src=\"Image.bmp\" alt=\"\" style=\"width: %dpx; height: %dpx;\"><br>", 800, shownHeight));
    for (const char* piece : {"</td>", "</tr>", "</tbody>", "</table>", "<br>", "<font size=\"-1\"><br>", "</font>",
                              "<div style=\"text-align: center;\"><br>", "<br>", "<br style=\"font-family: Arial;\">",
                              "</div>", "</body></html>"})
        page.Line(piece);

    // Binary mode keeps the stream from changing line breaks, so the bytes land exactly as
    // QnlToLatin9Page returned them.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    const std::string bytes = QnlToLatin9Page(page.Text());
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the state is tested, so that a failure while flushing the last bytes is
    // reported as well.
    file.close();
    return static_cast<bool>(file);
}
