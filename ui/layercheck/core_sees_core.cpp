// Builds: a core file may include a core header.
#include "core/DuiSystem.h"
