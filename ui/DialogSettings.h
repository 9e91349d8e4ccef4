#pragma once

#include <memory>

namespace vireska {

// Keeps Qt's file dialog from leaving its state (view, history, places)
// where every Qt program keeps it: made before the dialog, ended after the
// dialog is gone.
class DialogSettingsGuard {
public:
    DialogSettingsGuard();
    ~DialogSettingsGuard();
    DialogSettingsGuard(const DialogSettingsGuard&) = delete;
    DialogSettingsGuard& operator=(const DialogSettingsGuard&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

} // namespace vireska
