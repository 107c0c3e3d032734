// Resource ids of the program file.
#pragma once

// The dialog template every toolkit dialog window is made from.
#define IDD_DUI_DIALOG 102
