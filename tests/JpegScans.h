#pragma once

// Where a JPEG file's scans lie, for tests that cut or damage one.
#include <QByteArray>

#include <utility>

// Where the n-th scan's header (its SOS marker) starts, or -1.
inline qsizetype ScanHeader(const QByteArray& jpeg, int n)
{
    qsizetype sos = -2;
    for (int i = 0; i < n; ++i)
        if ((sos = jpeg.indexOf("\xff\xda", sos + 2)) < 0)
            return -1;
    return sos;
}

// Where the n-th scan's entropy-coded data lies: after its header, up to the
// next marker (0xff followed by neither 0 nor a restart); {-1, -1} if none.
inline std::pair<qsizetype, qsizetype> ScanData(const QByteArray& jpeg, int n)
{
    const qsizetype sos = ScanHeader(jpeg, n);
    if (sos < 0)
        return {-1, -1};
    const qsizetype begin = sos + 2 + (uchar(jpeg[sos + 2]) << 8 | uchar(jpeg[sos + 3]));
    for (qsizetype at = begin; at + 1 < jpeg.size(); ++at) {
        const uchar next = uchar(jpeg[at + 1]);
        if (uchar(jpeg[at]) == 0xff && next != 0 && (next < 0xd0 || next > 0xd7))
            return {begin, at};
    }
    return {-1, -1};
}
