// The class library the program is written against: text, geometry, files, the application
// object, windows and dialogs. Every file of the program includes this one header.
#pragma once

#include <windows.h>

#include "platform/WideFormat.h"
#include "platform/WideString.h"
#include "platform/Geometry.h"
#include "platform/File.h"
#include "platform/GdiObject.h"
#include "platform/Dc.h"
#include "platform/Wnd.h"
#include "platform/Edit.h"
#include "platform/Dialog.h"
#include "platform/WinApp.h"
