#pragma once

#include <QLabel>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace vireska {

// The preview of one file, fitted to side x side: a null image when there
// is none, nothing when `stop` was set before it was done. Safe on any
// thread.
//
// A bitmap, or a JPEG whatever its name, is previewed by the program's own
// decoders, small and fast (a JPEG at a DCT scale, a bitmap
// from only the rows it shows), so that it shows what opening the file
// would give; other pictures (icons) by Qt's readers, up to a size Qt reads
// without its thread pool. Shrunk to fit here, on the calling thread. Only
// regular files are read, opened without blocking, and no more of them than
// their pictures need; what cannot be read has no preview.
std::optional<QImage> MakePreview(const QString& path, int side, const std::atomic<bool>& stop);

// The open dialog's preview pane. Previews are made on detached worker
// threads, so the dialog never waits for one: the newest selection wins, and
// a preview that is no longer wanted is stopped and dropped.
//
// A file with no preview, whether it cannot be read or no thread could be
// had for it, shows "(brak podglądu)".
class PreviewPane : public QLabel {
    Q_OBJECT
public:
    PreviewPane(int side, QWidget* parent);
    // Stops the preview under way without waiting for it.
    ~PreviewPane() override;

    void ShowPreviewOf(const QString& path);

Q_SIGNALS:
    // The pane now shows `path`'s preview, or that it has none.
    void PreviewShown(const QString& path);

private:
    void Show(const QString& path, const QImage& image);

    int side_;
    std::shared_ptr<std::atomic<bool>> stop_; // the newest request's
};

} // namespace vireska
