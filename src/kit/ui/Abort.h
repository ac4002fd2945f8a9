#pragma once
#include <exception>

namespace kit {

// The silent exception: it ends the current operation without any message.
// The application object, the idle updates and the page control swallow it.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void abort()
{
    throw Abort();
}

} // namespace kit
