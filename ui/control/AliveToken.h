// Tells whether the object that made it still lives: for a control that sends a message a
// handler may answer by deleting the control.
#pragma once

#include <memory>

namespace ControlLooks {

// The owner keeps the token; a function that sends a message takes a Watch first and touches
// nothing of the object once Alive is false.
class AliveToken {
public:
    AliveToken() : alive_(std::make_shared<bool>(true)) {}
    ~AliveToken() { *alive_ = false; }
    AliveToken(const AliveToken&) = delete;
    AliveToken& operator=(const AliveToken&) = delete;

    class Watch {
    public:
        explicit Watch(std::shared_ptr<bool> alive) : alive_(std::move(alive)) {}
        bool Alive() const { return *alive_; }

    private:
        std::shared_ptr<bool> alive_;
    };

    Watch Take() const { return Watch(alive_); }

private:
    std::shared_ptr<bool> alive_;
};

}  // namespace ControlLooks
