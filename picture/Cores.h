#pragma once

namespace vireska {

// The cores this process may run on (its affinity), at least 1.
int AvailableCores();

} // namespace vireska
