#include "casting/archive/CCastOrderContents.h"

#include <algorithm>
#include <cctype>

#include "app/document/OrderRecord.h"
#include "casting/archive/CCastIO.h"
#include "platform/StrFormat.h"

namespace {
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The most missing object entries a message names one by one.
constexpr int kNamedEntries = 3;
} // namespace

std::string CCastOrderContents::Listed(const std::vector<std::string>& items)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

void CCastOrderContents::AddEntry(const std::string& lowerName)
{
    if (StartsWith(lowerName, "ofn: ")) {
        m_bArchiveName = true;
        return;
    }
    if (StartsWith(lowerName, "object") || StartsWith(lowerName, "35object")) {
        ++m_Older;
        return;
    }
    if (!StartsWith(lowerName, "37object"))
        return;
    ++m_Current;
    // The number as the save writes it: decimal digits without a sign, within nine digits.
    const std::string number = lowerName.substr(8);
    if (!number.empty() && number.size() <= 9 &&
        std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        m_Numbered.insert(std::stol(number));
}

void CCastOrderContents::SetInfo(int objects)
{
    m_bInfo = true;
    m_StatedObjects = objects;
}

std::string CCastOrderContents::MissingObjects() const
{
    const bool stated = m_StatedObjects != CCastIO::kObjectsNotStated;
    // An older save's archive names its objects by their numbers: up to the highest one.
    const long named = stated ? m_StatedObjects : (m_Numbered.empty() ? 0 : *m_Numbered.rbegin() + 1);
    const long present = static_cast<long>(std::distance(m_Numbered.begin(), m_Numbered.lower_bound(named)));
    const long missing = named - present;
    if (missing == 0)
        return {};
    // The first few missing numbers; the walk meets each present number once at most.
    std::vector<std::string> names;
    for (long i = 0; i < named && static_cast<long>(names.size()) < kNamedEntries; ++i)
        if (m_Numbered.count(i) == 0)
            names.push_back(StrFormat("\"37Object%ld\"", i));
    if (missing > kNamedEntries)
        names.push_back(StrFormat("%ld more", missing - kNamedEntries));
    return StrFormat("the object entr%s %s (%ld of the %ld objects %s)", missing == 1 ? "y" : "ies",
                     Listed(names).c_str(), missing, named,
                     stated ? "its order record names" : "its entries are numbered up to");
}

std::string CCastOrderContents::Missing(const OrderRecord* indexRecord) const
{
    std::vector<std::string> lacks;
    if (!m_bInfo)
        lacks.push_back("the order record \"Info\" (Job-ID, patient, technician, dates and state)");
    // Every save that writes the current object layout, or states its objects, writes "Info2";
    // so does a save of an order without objects.
    const bool writesInfo2 = m_StatedObjects != CCastIO::kObjectsNotStated || m_Current > 0 || m_Older == 0;
    const bool indexHolds = indexRecord && (!indexRecord->m_Dentist.empty() || !indexRecord->m_Comment.empty());
    if (!m_bInfo2 && (writesInfo2 || indexHolds)) {
        std::string info2 = "\"Info2\" (dentist and comment";
        if (indexHolds)
            info2 += StrFormat(", which the order index holds as \"%s\" and \"%s\"", indexRecord->m_Dentist.c_str(),
                               indexRecord->m_Comment.c_str());
        lacks.push_back(info2 + ")");
    }
    const std::string objects = MissingObjects();
    if (!objects.empty())
        lacks.push_back(objects);
    if (m_bAutosave && !m_bArchiveName)
        lacks.push_back("the entry \"Ofn: \" with the order's archive name");
    std::string text = lacks.empty() ? std::string() : "it lacks " + Listed(lacks);
    // Entries beyond the stated number (or one number twice) are no part of the saved order.
    if (m_StatedObjects != CCastIO::kObjectsNotStated && objects.empty() && m_Current != m_StatedObjects)
        text += StrFormat("%sit holds %d object entries, but its order record names %d", text.empty() ? "" : "; ",
                          m_Current, m_StatedObjects);
    return text;
}
