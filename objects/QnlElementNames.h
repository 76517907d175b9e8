#pragma once
// The names under which the user tells the construction elements apart, the same wherever they
// are listed (the object selection of Edit Element, Finalize Casting and the other finishing
// commands, the message on a casting of separate parts): the display name ("Clasp (CastConst)"),
// for a telescopic crown built for a tooth with that tooth ("Telescopic Crown (CastConst) on
// tooth 16"); a name that several of the listed objects share gets its ordinal among them, in
// list order ("Connector (CastConst) 1" ... "Connector (CastConst) 4").

#include <string>
#include <vector>

class CQNLObject;

// The object's name before numbering: its display name, for a crown with its tooth.
std::string QnlElementName(const CQNLObject& object);

// The names with the ordinal appended to each that occurs more than once (" 1", " 2" ...).
std::vector<std::string> QnlNumberedNames(const std::vector<std::string>& names);

// QnlNumberedNames of the objects' QnlElementName, in their order.
std::vector<std::string> QnlElementNames(const std::vector<const CQNLObject*>& objects);

// The FDI number (11-17, 21-27, 31-37, 41-47) of an entry of the tooth lists, 0 for none.
int QnlToothNumber(int toothIndex);
