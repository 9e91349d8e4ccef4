#pragma once

#include <stdexcept>
#include <string>

namespace vireska {

// An error raised by the platform layer. The default error handler shows its
// text and the program carries on.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace vireska
