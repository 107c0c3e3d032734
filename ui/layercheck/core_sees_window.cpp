// Must not build: a core file may not include a window header.
#include "window/DlgBase.h"
