// Finding the menu an object lies in.
#include "control/MenuHost.h"

#include "control/ControlTree.h"
#include "core/DuiObject.h"

CMenuHost* CMenuHost::Above(CDuiObject* object) {
    // The walk gives up after 256 steps and returns null, which also ends it on a chain of objects
    // that loops back on itself.
    for (int steps = 0; object != nullptr && steps < 256; ++steps) {
        if (CMenuHost* menu = dynamic_cast<CMenuHost*>(object)) {
            return menu;
        }
        object = ObjectAbove(object);
    }
    return nullptr;
}
