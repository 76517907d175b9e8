#pragma once
// Writer of workspace files of the current version 18 ("*.qnw"), the counterpart of
// CQNLWorkspaceReader: the camera and every object with its header (texts, display state,
// scan id, flags, id, edit lock, attributes, construction record, a mesh's reduced copy and
// vertex-colour flag) and its own record. Texts are written in Windows-1252, the code page the
// reader converts from; a character outside it is written as "?".
//
// The file is first written beside its place and moved there once it is complete, so that a
// failed write never leaves a truncated workspace where an older one stood.

#include <string>
#include <vector>

#include "core/model/CStorableVP.h"

class CFile;
class CQNLObject;

class CQNLWorkspaceWriter {
public:
    static constexpr int kVersion = 18;

    // Writes the objects in order with the camera. False, with the reason in GetError(), when
    // the file cannot be written (nothing is then left at the path that was not there before).
    bool WriteFile(const std::string& path, const CStorableVP& camera, const std::vector<CQNLObject*>& objects);
    // The same into an open file at its position.
    bool Write(CFile& file, const CStorableVP& camera, const std::vector<CQNLObject*>& objects);
    const std::string& GetError() const { return m_Error; }

    // The UTF-8 text in Windows-1252 ("?" for a character the code page does not hold).
    static std::string Utf8ToCp1252(const std::string& text);

private:
    bool WriteEntry(CFile& file, CQNLObject& object);
    bool Fail(std::string reason);

    std::string m_Error;
};
