// Stand-in for the suite's browser-home-page lock library: it locks nothing and only records
// its calls beside itself (see CallRecord.h and StandInLibrary.cpp). The exports' spelling is
// the library's own.
#include <windows.h>

#include <string>

#include "CallRecord.h"

extern "C" {

__declspec(dllexport) int InitialzeBrFunLib(int mode) {
    callrecord::RecordCall("InitialzeBrFunLib", std::to_string(mode));
    return 1;
}

__declspec(dllexport) int BrLibClear() {
    callrecord::RecordCall("BrLibClear", std::string());
    return 1;
}

}  // extern "C"
