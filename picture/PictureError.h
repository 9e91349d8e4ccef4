#pragma once

#include <stdexcept>
#include <string>

namespace vireska {

// An error while reading or holding a picture: a file that cannot be opened,
// damaged contents, a size that cannot be held. Its text is shown to the user
// as it stands, and the program carries on.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace vireska
