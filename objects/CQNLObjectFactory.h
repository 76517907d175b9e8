#pragma once

class CQNLObject;

// Creates an empty workspace object of the given type code (the code every object record and
// workspace file stores), ready for its Read. Returns null for a code no object kind has, so
// a reader can refuse the file instead of guessing. The caller owns the object.
CQNLObject* CreateObjectOfType(int type);
