// The background vulnerability scan through the suite's leak-repair library: started by the
// main handler at start-up and stopped when the user confirms exit. So far only its entry points
// are here; they do nothing yet.
#pragma once

class CLeakRepair {
public:
    CLeakRepair() = default;
    ~CLeakRepair() = default;
    CLeakRepair(const CLeakRepair&) = delete;
    CLeakRepair& operator=(const CLeakRepair&) = delete;

    void Init();
    void Stop();
};
