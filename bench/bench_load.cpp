/*
 * Times the decoding of JPEG and BMP files: full loads, loads with a chosen band count, previews,
 * and libjpeg's own decode as the reference. The input is a set of pictures synthesised into a
 * temporary directory on first use and shared from then on; the path is looked up ahead of each
 * timed loop, so making the files is not measured. Rows for the sequential codings and for
 * photographs found on the machine are registered by lambdas during static initialisation, the
 * others by macros at the end. Making the set needs cjpeg and jpegtran, and the process aborts if
 * either fails.
 */
#include "decoders/JpegReader.h"
#include "decoders/PictureFile.h"
#include "picture/Bitmap.h"
#include "ui/PreviewPane.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

using namespace vireska;

namespace {

// The sequential photos' codings: file names, quality, cjpeg's sampling.
struct Coding {
    // The row names are cut from this one by dropping its last four characters, so it has to end
    // in ".jpg" or another extension of that length.
    const char* baseline; // no restart markers
    const char* restart;  // one at every MCU row
    int quality;
    // The luma sampling factors, horizontal by vertical, with chroma at 1x1: 2x2 is 4:2:0, 2x1 is
    // 4:2:2 and 1x1 is 4:4:4.
    const char* sampling;
};
constexpr Coding kCodings[] = {
    {"420q75.jpg", "420q75restart.jpg", 75, "2x2"}, {"420q95.jpg", "420q95restart.jpg", 95, "2x2"},
    {"422q75.jpg", "422q75restart.jpg", 75, "2x1"}, {"422q95.jpg", "422q95restart.jpg", 95, "2x1"},
    {"444q75.jpg", "444q75restart.jpg", 75, "1x1"}, {"444q95.jpg", "444q95restart.jpg", 95, "1x1"},
};

// A 20-megapixel picture with photo-like detail, written once as JPEG and BMP.
const QString& PictureDir()
{
    // The initialiser of a local static runs once, on the first call, so later callers reuse the
    // files. The static owns the QTemporaryDir, whose destructor removes the directory at normal
    // exit.
    static const auto dir = [] {
        auto d = std::make_unique<QTemporaryDir>();
        QImage image(5472, 3648, QImage::Format_RGB888);
        std::uint32_t seed = 12345;
        for (int y = 0; y < image.height(); ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                // Unsigned arithmetic wraps at 32 bits, and the fixed starting seed gives the same
                // pixels in every run.
                seed = seed * 1664525u + 1013904223u;
                // The top four bits give 0 to 15, so the noise runs from -8 to 7. Added to a wave
                // between 28 and 228, it keeps the first two channels within 20 to 235.
                const int noise = int(seed >> 28) - 8;
                row[3 * x] = uchar(
                    std::clamp(int(128 + 100 * std::sin(x * 0.003 + y * 0.001)) + noise, 0, 255));
                row[3 * x + 1] =
                    uchar(std::clamp(int(128 + 100 * std::cos(y * 0.004)) + noise, 0, 255));
                // The low eight bits of x xor y make a pattern with hard edges, unlike the smooth
                // waves of the other channels: x = 300, y = 5 gives 297, of which 41 is kept.
                row[3 * x + 2] = uchar(std::clamp((x ^ y) & 255, 0, 255));
            }
        }
        image.save(d->filePath(QStringLiteral("photo.jpg")), "JPEG", 90);
        // QImage::save offers no switch for progressive coding, so this file goes through a
        // QImageWriter.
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
        // Lossless input for cjpeg: its files are coded from the original pixels, not from a
        // picture that JPEG has already changed.
        image.save(ppm, "PPM");
        // Sequential photos, sparsely and densely coded at each sampling,
        // without restart markers and with one at every MCU row.
        for (const Coding& coding : kCodings) {
            const QString baseline = d->filePath(QString::fromLatin1(coding.baseline));
            // The order matters, since jpegtran reads the file cjpeg has just written; || skips it
            // when cjpeg fails. jpegtran copies the coded coefficients without going through
            // pixels, so both files of a pair hold the same picture. QProcess::execute returns a
            // negative value for a program that cannot be started, so a missing tool aborts here
            // too.
            if (QProcess::execute(QStringLiteral("cjpeg"),
                                  {QStringLiteral("-quality"), QString::number(coding.quality),
                                   QStringLiteral("-sample"), QString::fromLatin1(coding.sampling),
                                   QStringLiteral("-outfile"), baseline, ppm}) != 0 ||
                QProcess::execute(
                    QStringLiteral("jpegtran"),
                    {QStringLiteral("-restart"), QStringLiteral("1"), QStringLiteral("-outfile"),
                     d->filePath(QString::fromLatin1(coding.restart)), baseline}) != 0)
                std::abort();
        }
        // The first string fills the %1 of the file name, the second goes to cjpeg: "422" with
        // "2x1" writes progressive422.jpg. The benchmark rows at the end ask for these files by
        // name, so both places have to change together.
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
    // QTemporaryDir::path() returns by value; this copy gives the returned reference something
    // lasting to refer to.
    static const QString path = dir->path();
    return path;
}

// QDir::filePath returns an absolute name unchanged, so the full paths of the real photographs
// pass through here as well as the bare names of generated files. PictureDir() is called either
// way, so a row for a real photograph also causes the set to be made.
std::string PicturePath(const char* name)
{
    return QDir(PictureDir()).filePath(QString::fromLatin1(name)).toStdString();
}

// Each iteration decodes into a new bitmap, so creating and destroying it counts as part of the
// load.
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
        // range(0) is the row's Arg, so every registration of this function has to supply one.
        ReadJpegFile(file, picture, {}, JpegDecoding{int(state.range(0))});
        benchmark::DoNotOptimize(picture.ScanLine(0));
    }
}

// libjpeg's own decode of a file as djpeg -dct float makes it (stdio source,
// float IDCT, block smoothing and fancy upsampling, RGB), its rows read into
// one row buffer by `read`, without writing.
template <class Read> void LibjpegRun(benchmark::State& state, const char* name, Read read)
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
        // Set before jpeg_create_decompress, which already reports its errors through it. The
        // standard manager exits the process on a fatal error.
        cinfo.err = jpeg_std_error(&err); // the benchmark's files are sound
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, in);
        jpeg_read_header(&cinfo, TRUE);
        // jpeg_read_header fills in the default decoding parameters, so a choice made earlier
        // would be overwritten; jpeg_start_decompress then acts on it, so a later one would be too
        // late.
        cinfo.dct_method = JDCT_FLOAT;
        jpeg_start_decompress(&cinfo);
        // The output dimensions are final once decompression has started. A row of the generated
        // picture takes 5472 * 3 = 16416 bytes.
        std::vector<JSAMPLE> row(std::size_t(cinfo.output_width) *
                                 std::size_t(cinfo.output_components));
        JSAMPROW rows[1] = {row.data()};
        // The callback has to take every row: jpeg_finish_decompress treats rows left unread as a
        // fatal error.
        read(cinfo, rows);
        benchmark::DoNotOptimize(row.data());
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        // libjpeg does not close the stream given to jpeg_stdio_src, so it is closed here, once
        // the decoder is done with it.
        std::fclose(in);
    }
}

// The reference beside each JPEG load: every row decoded, as djpeg does.
void LibjpegDecode(benchmark::State& state, const char* name)
{
    LibjpegRun(state, name, [](jpeg_decompress_struct& cinfo, JSAMPROW* rows) {
        // jpeg_read_scanlines advances output_scanline by the rows it delivers. The buffer holds
        // one row, so each call asks for one and overwrites the last.
        while (cinfo.output_scanline < cinfo.output_height)
            jpeg_read_scanlines(&cinfo, rows, 1);
    });
}

// Each sequential photo: its load (in bands at every core, in two, and
// serially), libjpeg's decode beside it; the same photo with restart
// markers, loaded and decoded by libjpeg.
const bool kCodingRowsRegistered = [] {
    // The constant exists to have its initialiser run at program start. The file names passed on
    // outlive this loop because they point to string literals.
    for (const Coding& coding : kCodings) {
        // "420q75.jpg" has 10 characters, so the first 6 are kept: "420q75".
        const std::string name = std::string(coding.baseline, std::strlen(coding.baseline) - 4);
        benchmark::RegisterBenchmark(("BM_LoadPicture/" + name).c_str(), LoadPicture,
                                     coding.baseline)
            ->Unit(benchmark::kMillisecond);
        // Shares its name with the row above; the argument tells them apart in the results, as in
        // "420q75/bands:2".
        benchmark::RegisterBenchmark(("BM_LoadPicture/" + name).c_str(), LoadJpegInBands,
                                     coding.baseline)
            ->ArgName("bands")
            ->Arg(2)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LibjpegDecode/" + name).c_str(), LibjpegDecode,
                                     coding.baseline)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LoadPicture/" + name + "/restart").c_str(), LoadPicture,
                                     coding.restart)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LibjpegDecode/" + name + "/restart").c_str(),
                                     LibjpegDecode, coding.restart)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

// Real photographs, baseline without restart markers, from Debian's
// mate-backgrounds (scripts/install-deps installs it): their loads (and
// from start to end) beside libjpeg's decode, where the package is there.
constexpr std::pair<const char*, const char*> kRealPhotos[] = {
    {"Wood", "/usr/share/backgrounds/mate/nature/Wood.jpg"},
    {"TwoWings", "/usr/share/backgrounds/mate/nature/TwoWings.jpg"},
    {"RainDrops", "/usr/share/backgrounds/mate/nature/RainDrops.jpg"},
};

const bool kRealRowsRegistered = [] {
    for (const auto& [name, path] : kRealPhotos) {
        // A photograph that is not installed gets no rows at all, rather than rows that fail.
        if (!QFile::exists(QString::fromLatin1(path)))
            continue;
        benchmark::RegisterBenchmark((std::string("BM_LoadPicture/") + name).c_str(), LoadPicture,
                                     path)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_LoadPicture/") + name).c_str(),
                                     LoadJpegInBands, path)
            ->ArgName("bands")
            ->Arg(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_LibjpegDecode/") + name).c_str(),
                                     LibjpegDecode, path)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

// What the open dialog's worker does for one selected file.
void Preview(benchmark::State& state, const char* name)
{
    const QString file = QDir(PictureDir()).filePath(QString::fromLatin1(name));
    // Stays false for the whole run, so no iteration is asked to end early.
    const std::atomic<bool> stop{false};
    for (auto _ : state) {
        const std::optional<QImage> image = MakePreview(file, 200, stop);
        // No value and a null image both count as failure, and the row then reports an error
        // instead of a time.
        if (!image || image->isNull())
            state.SkipWithError("no preview");
        benchmark::DoNotOptimize(image);
    }
}

} // namespace

// The second macro argument is only a label; Name() replaces the name built from it.
BENCHMARK_CAPTURE(Preview, jpeg, "photo.jpg")
    ->Name("BM_PreviewJpeg/20MP")
    ->Unit(benchmark::kMillisecond);
// jpegtran made this file from photo.jpg, so the two rows differ in the restart markers and not in
// the picture.
BENCHMARK_CAPTURE(Preview, restart, "restart.jpg")
    ->Name("BM_PreviewJpeg/restart")
    ->Unit(benchmark::kMillisecond);
// Written by Qt's JPEG writer, whereas the three files named by sampling come from cjpeg.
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
// Reads the same file as the load above, so the two times compare directly; the later pairs work
// the same way.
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
// The two arguments set one band per core against a single pass over the same file.
BENCHMARK_CAPTURE(LoadJpegInBands, restart, "restart.jpg")
    ->Name("BM_LoadPicture/restart")
    ->ArgName("bands")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibjpegDecode, restart, "restart.jpg")
    ->Name("BM_LibjpegDecode/restart")
    ->Unit(benchmark::kMillisecond);
// The same 5472 x 3648 picture without JPEG coding: 59,885,568 bytes of pixels at three bytes
// each.
BENCHMARK_CAPTURE(LoadPicture, bmp, "photo.bmp")
    ->Name("BM_LoadPicture/bmp")
    ->Unit(benchmark::kMillisecond);
