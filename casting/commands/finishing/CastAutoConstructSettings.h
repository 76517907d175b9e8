#pragma once
// The bridge from the application to the automated construction: its construction defaults and
// marking settings copied into the detection's settings, and the run of command 33712 on a model.

#include "casting/autoconstruct/CCastAutoConstructSettings.h"

class CQNLApp;
class CQNLDoc;
class CObjTriMesh;

CCastAutoConstructSettings QnlAutoConstructSettings(const CQNLApp& app);
// Runs Automated Construction on the model surface ("GingivaModel", else "FixedModel"); the
// markings are read from the model that carries vertex colours.
void QnlRunAutomatedConstruction(CQNLDoc& doc, CObjTriMesh* model);
