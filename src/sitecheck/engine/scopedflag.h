#pragma once

namespace vt {

// Sets a flag for the life of a scope and clears it however the scope is
// left (an event handler may throw).
class ScopedFlag
{
public:
    explicit ScopedFlag(bool &flag) : Flag(flag) { Flag = true; }
    ~ScopedFlag() { Flag = false; }
    ScopedFlag(const ScopedFlag &) = delete;
    ScopedFlag &operator=(const ScopedFlag &) = delete;

private:
    bool &Flag;
};

} // namespace vt
