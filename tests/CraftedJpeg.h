#pragma once

// JPEG files put together segment by segment, for what no encoder writes:
// the crafted headers and scans a decoder must treat as libjpeg does.
#include <QByteArray>
#include <QList>

#include <initializer_list>
#include <utility>

class CraftedJpeg {
    static QByteArray Bytes(std::initializer_list<int> values)
    {
        QByteArray bytes;
        for (const int v : values)
            bytes += char(v);
        return bytes;
    }

public:
    struct Component {
        int id, sampling, table; // sampling as h << 4 | v; table: quantisation, or scan tables
    };

    CraftedJpeg() { bytes_ = QByteArray("\xff\xd8", 2); }

    CraftedJpeg& Segment(int marker, const QByteArray& body)
    {
        const int length = int(body.size()) + 2;
        bytes_ += char(0xff);
        bytes_ += char(marker);
        bytes_ += char(length >> 8);
        bytes_ += char(length & 0xff);
        bytes_ += body;
        return *this;
    }
    // APP0 "JFIF" of `length` bytes after its own length field (14 in full).
    CraftedJpeg& Jfif(int length = 14)
    {
        return Segment(0xe0, QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14).left(length));
    }
    CraftedJpeg& Adobe(int transform)
    {
        return Segment(0xee, QByteArray("Adobe\0\144\0\0\0\0", 11) + char(transform));
    }
    // A table of 8-bit values: the DC's first, then the ACs'.
    CraftedJpeg& Quant(int id, int dc)
    {
        return Segment(0xdb, char(id) + QByteArray(1, char(dc)) + QByteArray(63, char(1)));
    }
    // SOF2: a progressive Huffman frame.
    CraftedJpeg& Frame(int width, int height, std::initializer_list<Component> components)
    {
        QByteArray body;
        body += char(8);
        body += char(height >> 8);
        body += char(height & 0xff);
        body += char(width >> 8);
        body += char(width & 0xff);
        body += char(components.size());
        for (const Component& c : components)
            body += Bytes({c.id, c.sampling, c.table});
        return Segment(0xc2, body);
    }
    // A Huffman table: class 0 (DC) or 1 (AC), and how many codes of each
    // length from 1 on with their symbols in order.
    CraftedJpeg& Huffman(int tableClass, int id, std::initializer_list<int> counts,
                         std::initializer_list<int> symbols)
    {
        QByteArray body;
        body += char(tableClass << 4 | id);
        QByteArray lengths(16, '\0');
        int i = 0;
        for (const int n : counts)
            lengths[i++] = char(n);
        body += lengths;
        for (const int s : symbols)
            body += char(s);
        return Segment(0xc4, body);
    }
    CraftedJpeg& RestartInterval(int mcus)
    {
        return Segment(0xdd, Bytes({mcus >> 8, mcus & 0xff}));
    }
    // SOS with each component's table selectors (DC << 4 | AC), and its data.
    CraftedJpeg& Scan(std::initializer_list<std::pair<int, int>> components, int ss, int se, int ah,
                      int al, const QByteArray& data)
    {
        QByteArray body;
        body += char(components.size());
        for (const auto& [id, tables] : components)
            body += Bytes({id, tables});
        body += Bytes({ss, se, ah << 4 | al});
        Segment(0xda, body);
        bytes_ += data;
        return *this;
    }
    // Bytes as they are: data, markers.
    CraftedJpeg& Raw(const QByteArray& data)
    {
        bytes_ += data;
        return *this;
    }
    QByteArray End() const { return bytes_ + QByteArray("\xff\xd9", 2); }

private:
    QByteArray bytes_;
};

// DC-first data for `blocks` blocks, coded with the table whose codes 0, 10
// and 110 stand for differences of 0, 2 and 4 bits: varied differences, the
// last byte padded with ones, 0xff stuffed.
inline QByteArray DcData(int blocks, unsigned seed = 1)
{
    QByteArray data;
    unsigned bits = 0;
    int count = 0;
    const auto put = [&](unsigned value, int n) {
        bits = bits << n | (value & ((1u << n) - 1));
        for (count += n; count >= 8; count -= 8) {
            data += char(bits >> (count - 8));
            if (uchar(data.back()) == 0xff)
                data += '\0';
        }
    };
    for (int i = 0; i < blocks; ++i) {
        seed = seed * 1103515245u + 12345u;
        const unsigned pick = (seed >> 16) % 3;
        if (pick == 0)
            put(0b0, 1);
        else if (pick == 1)
            put(0b10 << 2 | (seed >> 20), 4);
        else
            put(0b110 << 4 | (seed >> 20), 7);
    }
    if (count > 0)
        put(0xff, 8 - count);
    return data;
}
