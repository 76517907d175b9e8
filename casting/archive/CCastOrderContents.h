#pragma once
// What an order archive holds against what it names: the entries of its directory (the order
// record "Info", "Info2" with dentist and comment, the object entries) and the number of object
// entries its "Info" states. Saves write "37Object0" up to one less than that number, then
// "Info" and "Info2"; an archive that lacks any of them (a cut file repaired into a sound zip,
// an entry taken out) is not the order that was saved, and opening it would let the next save
// make the loss permanent.
//
// Older saves did not state the number: their object entries must then run from "37Object0"
// without a gap. Archives of the older entry layouts ("object", "35object") come from before
// "Info2" was written; they need it only when the order index holds a dentist or a comment.

#include <set>
#include <string>
#include <vector>

class OrderRecord;

class CCastOrderContents {
public:
    // Notes one entry of the directory (its name lower-cased, as the reader compares it).
    void AddEntry(const std::string& lowerName);
    // "Info" was read; objects is the number it states (CCastIO::kObjectsNotStated for an older
    // save's entry).
    void SetInfo(int objects);
    void SetInfo2() { m_bInfo2 = true; }
    // The archive is an autosave: its last entry, "Ofn: " and the order's archive name, is
    // named too (a copy cut before it would save the order under a new name).
    void RequireArchiveName() { m_bAutosave = true; }

    // Object entries of every layout.
    int ObjectEntries() const { return m_Current + m_Older; }
    // Empty when the archive holds every entry it names; otherwise the sentence naming what
    // it lacks, e.g. 'it lacks "Info2" (dentist and comment) and the object entry "37Object4"
    // (1 of the 5 objects its order record names)'. indexRecord is the order index's record of
    // the archive (null when it has none).
    std::string Missing(const OrderRecord* indexRecord) const;

    // The items as a sentence lists them: "a", "a and b", "a, b and c".
    static std::string Listed(const std::vector<std::string>& items);

private:
    std::string MissingObjects() const;

    bool m_bInfo = false;
    bool m_bInfo2 = false;
    bool m_bAutosave = false;
    bool m_bArchiveName = false; // an "Ofn: " entry
    int m_StatedObjects = -1;
    int m_Current = 0;          // "37object..." entries
    int m_Older = 0;            // "object..." and "35object..." entries
    std::set<long> m_Numbered;  // the numbers of "37object<n>" entries
};
