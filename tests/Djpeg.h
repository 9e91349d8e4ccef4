#pragma once

// djpeg's decode of a JPEG file, the reference the loaders must equal.
#include "picture/Bitmap.h"
#include "picture/Color.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cstdint>

// djpeg's output for the file: a PPM (or PGM) image as width, height, channels, pixels.
struct Pnm {
    int width = 0, height = 0, channels = 0;
    QByteArray pixels;
};

inline Pnm Djpeg(const QString& file, const QStringList& extra = {})
{
    QProcess djpeg;
    djpeg.start(QStringLiteral("djpeg"),
                QStringList{QStringLiteral("-dct"), QStringLiteral("float")} + extra +
                    QStringList{file});
    if (!djpeg.waitForFinished(30000))
        return {};
    const QByteArray out = djpeg.readAllStandardOutput();
    // "P6\nW H\n255\n" then the samples.
    const QList<QByteArray> head = out.left(40).split('\n');
    if (head.size() < 4)
        return {};
    Pnm pnm;
    pnm.channels = head[0] == "P6" ? 3 : 1;
    const QList<QByteArray> size = head[1].split(' ');
    pnm.width = size[0].toInt();
    pnm.height = size[1].toInt();
    const qsizetype start = head[0].size() + head[1].size() + head[2].size() + 3;
    pnm.pixels = out.mid(start);
    return pnm;
}

// Whether the picture holds djpeg's pixels (a failure of the test where not).
inline void VerifySameAs(const vireska::Bitmap& picture, const Pnm& ref)
{
    QCOMPARE(picture.Width(), ref.width);
    QCOMPARE(picture.Height(), ref.height);
    QCOMPARE(ref.pixels.size(), qsizetype(ref.width) * ref.height * ref.channels);
    for (int y = 0; y < ref.height; ++y) {
        const std::uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < ref.width; ++x) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(ref.pixels.constData()) +
                            (qsizetype(y) * ref.width + x) * ref.channels;
            const vireska::Color want = ref.channels == 3 ? vireska::Color{p[0], p[1], p[2]}
                                                          : vireska::Color{p[0], p[0], p[0]};
            const vireska::Color got{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
            if (!(got == want))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
        }
    }
}
