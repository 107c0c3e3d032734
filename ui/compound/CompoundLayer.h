// The compound controls' layer (lists, grids, trees, tabs, edit and combo boxes, rich edit, ActiveX
// hosts): gives the built-in element names of its classes their makers when a system object starts.
#pragma once

#include "platform/Platform.h"

// Adds the layer's start to every system object built afterwards; a program that builds compound
// controls from skins calls it once before it starts the toolkit (it is idempotent).
BOOL AttachCompoundLayer();
