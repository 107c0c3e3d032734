// The vulnerability scan's entry points (see LeakRepair.h).
#include "LeakRepair.h"

void CLeakRepair::Init() {}

void CLeakRepair::Stop() {}
