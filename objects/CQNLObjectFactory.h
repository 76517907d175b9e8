#pragma once

class CQNLObject;

// Creates an empty workspace object of the given type code (the code every object record and
// workspace file stores), ready for its Read. Returns null for a code no object kind has, so
// a reader can refuse the file instead of guessing. The caller owns the object.
CQNLObject* CreateObjectOfType(int type);

// Object kinds that live in a folder above this one (the CT image stack in ct/) announce their
// type code here, so that the readers of this layer create them without including their
// folder. The kinds built in here come first (a registration cannot take their codes over); a
// later registration of the same code replaces the earlier one.
using QnlObjectCreator = CQNLObject* (*)();
void RegisterObjectKind(int type, QnlObjectCreator create);

// A static object of this type in the kind's own source registers it when the program starts
// (the framework library is linked whole, so such an object is never dropped).
struct CQNLObjectKindRegistration {
    CQNLObjectKindRegistration(int type, QnlObjectCreator create) { RegisterObjectKind(type, create); }
};
