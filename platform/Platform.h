// The class library the program is written against: text, geometry, files, the application
// object, windows and dialogs. Every file of the program includes this one header.
#pragma once

#include <windows.h>

#include "WideFormat.h"
#include "WideString.h"
#include "Geometry.h"
#include "File.h"
#include "GdiObject.h"
#include "Dc.h"
#include "Wnd.h"
#include "Dialog.h"
#include "WinApp.h"
