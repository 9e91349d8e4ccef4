#pragma once

namespace vireska {

// Keeps Qt's file dialog from reading or writing its state (view, history,
// places) where every Qt program keeps it; once, before the first dialog.
void KeepNoDialogSettings();

} // namespace vireska
