#include "graphics/ShrinkImage.h"

#include <algorithm>
#include <vector>

namespace vireska {

namespace {

// How one pixel of the smaller axis covers the larger: source pixels from
// `first` on, each with its share of the pixel (the shares sum to 1).
struct Cover {
    int first = 0;
    std::vector<float> shares;
};

std::vector<Cover> CoversOf(int from, int to)
{
    std::vector<Cover> covers(static_cast<std::size_t>(to));
    const double scale = double(from) / double(to);
    for (int i = 0; i < to; ++i) {
        const double begin = i * scale, end = (i + 1) * scale;
        Cover& cover = covers[std::size_t(i)];
        cover.first = int(begin);
        for (int j = cover.first; j < from && j < end; ++j)
            cover.shares.push_back(
                float((std::min<double>(j + 1, end) - std::max<double>(j, begin)) / scale));
    }
    return covers;
}

// Bytes a pixel of a format whose channels average as they are stored; 0
// for any other.
int ChannelsOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        return 3;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return 4;
    default:
        return 0;
    }
}

// The rows of `shrunk` from `source`, for pixels of N bytes.
template <int N>
void Shrink(const QImage& source, QImage& shrunk, const std::vector<Cover>& columns,
            const std::vector<Cover>& rows)
{
    const int width = shrunk.width();
    std::vector<float> sum(std::size_t(width) * N);
    for (int y = 0; y < shrunk.height(); ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        const Cover& row = rows[std::size_t(y)];
        for (std::size_t r = 0; r < row.shares.size(); ++r) {
            const uchar* line = source.constScanLine(row.first + int(r));
            const float rowShare = row.shares[r];
            float* s = sum.data();
            for (int x = 0; x < width; ++x, s += N) {
                const Cover& column = columns[std::size_t(x)];
                const uchar* pixel = line + std::size_t(column.first) * N;
                float across[N] = {};
                for (const float share : column.shares) {
                    for (int c = 0; c < N; ++c)
                        across[c] += share * float(pixel[c]);
                    pixel += N;
                }
                for (int c = 0; c < N; ++c)
                    s[c] += rowShare * across[c];
            }
        }
        uchar* out = shrunk.scanLine(y);
        for (std::size_t i = 0; i < sum.size(); ++i)
            out[i] = uchar(std::clamp(sum[i] + 0.5f, 0.0f, 255.0f));
    }
}

} // namespace

QImage ShrinkToFit(const QImage& image, int side)
{
    if (image.isNull() || (image.width() <= side && image.height() <= side))
        return image;
    // Only small images reach here in another format (Qt's own readers).
    const QImage source = ChannelsOf(image.format()) > 0
                              ? image
                              : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int channels = ChannelsOf(source.format());
    const QSize size = source.size().scaled(side, side, Qt::KeepAspectRatio).expandedTo({1, 1});
    QImage shrunk(size, source.format());
    if (shrunk.isNull())
        return {};
    const std::vector<Cover> columns = CoversOf(source.width(), size.width());
    const std::vector<Cover> rows = CoversOf(source.height(), size.height());
    if (channels == 3)
        Shrink<3>(source, shrunk, columns, rows);
    else
        Shrink<4>(source, shrunk, columns, rows);
    return shrunk;
}

} // namespace vireska
