#pragma once
// The last step of the scan matchings: every selected point cloud is replaced, inside one undo
// step, by a copy moved by its transform (12 floats per object in list order: rotation column
// by column, then translation), in the group "Matched" with the source's visibility (bit 0 of
// its display flags). Objects of other types stay where they are.
#include <functional>
#include <string>
#include <vector>

class CQNLDoc;
class CQNLMonitor;
class CQNLObject;

void QnlReplaceByMovedCopies(CQNLDoc& doc, const std::vector<CQNLObject*>& objects, const float* transforms,
                             const std::string& stepName);

// The matching commands' run once the dialog is confirmed: match fills the transforms (12 per
// object) under the wait cursor and returns its result, timed as "Matching Time"; a negative
// result is reported ("Matching failed: no two scans overlap.") and changes nothing, so the
// previous undo step stays; otherwise the moved copies replace the objects. The result.
int QnlMatchAndReplace(CQNLDoc& doc, CQNLMonitor& monitor, const std::vector<CQNLObject*>& objects,
                       const std::function<int(float* transforms)>& match);

// The same run for a scan matcher (Match, m_bVerbose, m_pDoc, m_pMonitor) with the confirmed
// settings of its "Match Scans" dialog; the quality of the matching is not kept.
template <class Matcher, class Settings>
int QnlMatchAndReplace(Matcher& matcher, const std::vector<CQNLObject*>& objects, const Settings& dlg)
{
    return QnlMatchAndReplace(*matcher.m_pDoc, *matcher.m_pMonitor, objects, [&](float* transforms) {
        int quality = 0;
        return matcher.Match(objects, dlg.m_fSearchRadiusFactor, dlg.m_nSampleSize, dlg.m_nPrecision,
                             dlg.m_nOverlapMinimum, matcher.m_bVerbose, transforms, quality);
    });
}
