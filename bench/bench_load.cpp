#include "Bitmap.h"
#include "JpegReader.h"
#include "PictureFile.h"
#include "PreviewPane.h"

#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <jpeglib.h>

using namespace vireska;

namespace {

// A 20-megapixel picture with photo-like detail, written once as JPEG and BMP.
const QString& PictureDir()
{
    static const auto dir = [] {
        auto d = std::make_unique<QTemporaryDir>();
        QImage image(5472, 3648, QImage::Format_RGB888);
        std::uint32_t seed = 12345;
        for (int y = 0; y < image.height(); ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = int(seed >> 28) - 8;
                row[3 * x] = uchar(
                    std::clamp(int(128 + 100 * std::sin(x * 0.003 + y * 0.001)) + noise, 0, 255));
                row[3 * x + 1] =
                    uchar(std::clamp(int(128 + 100 * std::cos(y * 0.004)) + noise, 0, 255));
                row[3 * x + 2] = uchar(std::clamp((x ^ y) & 255, 0, 255));
            }
        }
        image.save(d->filePath(QStringLiteral("photo.jpg")), "JPEG", 90);
        QImageWriter progressive(d->filePath(QStringLiteral("progressive.jpg")), "JPEG");
        progressive.setQuality(90);
        progressive.setProgressiveScanWrite(true);
        progressive.write(image);
        image.save(d->filePath(QStringLiteral("photo.bmp")), "BMP");
        // A restart marker at every MCU row, as many cameras write them.
        if (QProcess::execute(QStringLiteral("jpegtran"),
                              {QStringLiteral("-restart"), QStringLiteral("1"),
                               QStringLiteral("-outfile"),
                               d->filePath(QStringLiteral("restart.jpg")),
                               d->filePath(QStringLiteral("photo.jpg"))}) != 0)
            std::abort();
        // cjpeg's standard progressive script at each chroma sampling.
        const QString ppm = d->filePath(QStringLiteral("photo.ppm"));
        image.save(ppm, "PPM");
        for (const auto& [name, sampling] :
             {std::pair{"444", "1x1"}, {"422", "2x1"}, {"420", "2x2"}})
            if (QProcess::execute(
                    QStringLiteral("cjpeg"),
                    {QStringLiteral("-progressive"), QStringLiteral("-quality"),
                     QStringLiteral("90"), QStringLiteral("-sample"), QString::fromLatin1(sampling),
                     QStringLiteral("-outfile"),
                     d->filePath(QStringLiteral("progressive%1.jpg").arg(QLatin1String(name))),
                     ppm}) != 0)
                std::abort(); // cjpeg is part of libjpeg-turbo-progs
        return d;
    }();
    static const QString path = dir->path();
    return path;
}

std::string PicturePath(const char* name)
{
    return QDir(PictureDir()).filePath(QString::fromLatin1(name)).toStdString();
}

void LoadPicture(benchmark::State& state, const char* name)
{
    const std::string file = PicturePath(name);
    for (auto _ : state) {
        Bitmap picture(PixelFormat::Bgr24);
        ReadPictureFile(file, picture);
        benchmark::DoNotOptimize(picture.ScanLine(0));
    }
}

// The same file in bands (0: one per core) or, with 1, from start to end.
void LoadJpegInBands(benchmark::State& state, const char* name)
{
    const std::string file = PicturePath(name);
    for (auto _ : state) {
        Bitmap picture(PixelFormat::Bgr24);
        ReadJpegFile(file, picture, {}, JpegDecoding{int(state.range(0))});
        benchmark::DoNotOptimize(picture.ScanLine(0));
    }
}

// The reference beside each JPEG load: libjpeg's own decode of the same file
// as djpeg -dct float makes it (stdio source, float IDCT, block smoothing and
// fancy upsampling, RGB), row by row into one row buffer, without writing.
void LibjpegDecode(benchmark::State& state, const char* name)
{
    const std::string file = PicturePath(name);
    for (auto _ : state) {
        std::FILE* in = std::fopen(file.c_str(), "rb");
        if (!in) {
            state.SkipWithError("cannot open the file");
            return;
        }
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr err{};
        cinfo.err = jpeg_std_error(&err); // the benchmark's files are sound
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, in);
        jpeg_read_header(&cinfo, TRUE);
        cinfo.dct_method = JDCT_FLOAT;
        jpeg_start_decompress(&cinfo);
        std::vector<JSAMPLE> row(std::size_t(cinfo.output_width) *
                                 std::size_t(cinfo.output_components));
        JSAMPROW rows[1] = {row.data()};
        while (cinfo.output_scanline < cinfo.output_height)
            jpeg_read_scanlines(&cinfo, rows, 1);
        benchmark::DoNotOptimize(row.data());
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        std::fclose(in);
    }
}

// What the open dialog's worker does for one selected file.
void Preview(benchmark::State& state, const char* name)
{
    const QString file = QDir(PictureDir()).filePath(QString::fromLatin1(name));
    const std::atomic<bool> stop{false};
    for (auto _ : state) {
        const std::optional<QImage> image = MakePreview(file, 200, stop);
        if (!image || image->isNull())
            state.SkipWithError("no preview");
        benchmark::DoNotOptimize(image);
    }
}

} // namespace

BENCHMARK_CAPTURE(Preview, jpeg, "photo.jpg")
    ->Name("BM_PreviewJpeg/20MP")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preview, restart, "restart.jpg")
    ->Name("BM_PreviewJpeg/restart")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preview, progressive, "progressive.jpg")
    ->Name("BM_PreviewJpeg/progressive20MP")
    ->Unit(benchmark::kMillisecond);
// A progressive file's preview, from its first scan, at each chroma sampling;
// each beside its full load below.
BENCHMARK_CAPTURE(Preview, progressive444, "progressive444.jpg")
    ->Name("BM_PreviewJpeg/progressive/444")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preview, progressive422, "progressive422.jpg")
    ->Name("BM_PreviewJpeg/progressive/422")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preview, progressive420, "progressive420.jpg")
    ->Name("BM_PreviewJpeg/progressive/420")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preview, bmp, "photo.bmp")
    ->Name("BM_PreviewBmp/20MP")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadPicture, jpeg, "photo.jpg")
    ->Name("BM_LoadPicture/jpeg")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibjpegDecode, jpeg, "photo.jpg")
    ->Name("BM_LibjpegDecode/jpeg")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadPicture, progressive, "progressive.jpg")
    ->Name("BM_LoadPicture/progressive")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibjpegDecode, progressive, "progressive.jpg")
    ->Name("BM_LibjpegDecode/progressive")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadPicture, progressive444, "progressive444.jpg")
    ->Name("BM_LoadPicture/progressive/444")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibjpegDecode, progressive444, "progressive444.jpg")
    ->Name("BM_LibjpegDecode/progressive/444")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadPicture, progressive422, "progressive422.jpg")
    ->Name("BM_LoadPicture/progressive/422")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibjpegDecode, progressive422, "progressive422.jpg")
    ->Name("BM_LibjpegDecode/progressive/422")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadPicture, progressive420, "progressive420.jpg")
    ->Name("BM_LoadPicture/progressive/420")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibjpegDecode, progressive420, "progressive420.jpg")
    ->Name("BM_LibjpegDecode/progressive/420")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadJpegInBands, restart, "restart.jpg")
    ->Name("BM_LoadPicture/restart")
    ->ArgName("bands")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibjpegDecode, restart, "restart.jpg")
    ->Name("BM_LibjpegDecode/restart")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadPicture, bmp, "photo.bmp")
    ->Name("BM_LoadPicture/bmp")
    ->Unit(benchmark::kMillisecond);
