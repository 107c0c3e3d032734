// Stand-in for the suite's update library: it updates nothing and only records its calls beside
// itself (see CallRecord.h and StandInLibrary.cpp).
#include <windows.h>

#include <string>

#include "CallRecord.h"

extern "C" {

__declspec(dllexport) int DozDestroyUpdater() {
    callrecord::RecordCall("DozDestroyUpdater", std::string());
    return 0;
}

}  // extern "C"
