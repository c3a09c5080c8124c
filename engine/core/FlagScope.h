// Raises a flag for the length of a scope and puts back what it was, however the scope ends:
// a step marks itself as running so that the same step, reached again from the script code it
// runs, can tell.
#pragma once

namespace client {

class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag(flag), before(flag) { flag = true; }
    ~FlagScope() { flag = before; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag;
    const bool before;
};

}  // namespace client
