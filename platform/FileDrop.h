#pragma once

#include <string>
#include <vector>

class QWidget;

namespace vireska {

// What a file drop delivers: the dropped files' names, as the file system
// spells them (bytes, in whatever encoding they came).
struct DropFiles {
    std::vector<std::string> names;
};

// A window that takes file drops handles them here.
class DropFilesTarget {
public:
    virtual void WMDropFiles(const DropFiles& drop) = 0;

protected:
    ~DropFilesTarget() = default;
};

// Registers `window`, which must be a DropFilesTarget, for dropped local
// files; drops that carry no local file are refused.
void DragAcceptFiles(QWidget* window, bool accept);

// The length of the index-th name when `buffer` is null; otherwise copies at
// most size - 1 bytes of it and a terminating zero, and returns the bytes
// copied. 0 for an index past the last file.
unsigned DragQueryFileA(const DropFiles& drop, unsigned index, char* buffer, unsigned size);

} // namespace vireska
