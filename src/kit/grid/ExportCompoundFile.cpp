/*
 * Wraps a sequence of byte sources as one stream of a compound document, writing the output front
 * to back without seeking in it. The sector counts are settled first, because the header already
 * names the places of the directory, the FAT and the DIFAT. After the header come the stream, one
 * directory sector, the FAT and any DIFAT sectors, in that order. An ExportError raised once
 * writing has begun can leave a partial file in the output.
 */
#include "ExportCompoundFile.h"

#include "ExportSupport.h"

#include <QtEndian>
#include <vector>

namespace kit {

namespace {
constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kSector = 512;
constexpr int kIdsPerSector = kSector / 4;
constexpr int kHeaderDifat = 109;
constexpr qint64 kMiniCutoff = 4096;

void put16(QByteArray& b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}
void put32(QByteArray& b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// The name field holds 64 bytes, so a name is cut to 31 UTF-16 units plus a terminating zero. The
// stored length is in bytes and counts that zero: "Root Entry" gives (10 + 1) * 2 = 22. An unused
// entry (type 0) has length 0.
QByteArray dirEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e(128, '\0');
    const int chars = qMin<int>(name.size(), 31);
    for (int i = 0; i < chars; ++i)
        put16(e, 2 * i, name[i].unicode());
    put16(e, 64, quint16(type ? (chars + 1) * 2 : 0));
    e[66] = char(type);
    e[67] = 1; // black
    put32(e, 68, kNoStream);
    put32(e, 72, kNoStream);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}
} // namespace

void writeCompoundFile(QIODevice& out, const QString& streamName, const QList<QIODevice*>& parts)
{
    using exportsupport::writeBytes;
    qint64 size = 0;
    for (QIODevice* p : parts)
        size += p->size();
    const qint64 padded = qMax(size, kMiniCutoff);
    if (padded > 0x7FFFFE00)
        throw ExportError(QStringLiteral("workbook larger than 2 GB"), ExportError::Reason::TooLarge);
    const quint32 n = quint32((padded + kSector - 1) / kSector);

    // FAT and DIFAT sectors take room themselves: iterate to the fixed point.
    quint32 fat = 0, difat = 0;
    // The counts only grow from zero, so the loop ends. With n = 127 the first pass finds 128
    // sectors and one FAT sector, the second finds 129 and needs two, and the third confirms two.
    for (;;) {
        const quint32 total = n + 1 + fat + difat;
        const quint32 f = (total + kIdsPerSector - 1) / kIdsPerSector;
        // Each DIFAT sector lists 127 FAT sectors and keeps its last slot for the link to the next
        // one, so 110 to 236 FAT sectors need one DIFAT sector.
        const quint32 d = f > kHeaderDifat ? (f - kHeaderDifat + kIdsPerSector - 2) / (kIdsPerSector - 1) : 0;
        if (f == fat && d == difat)
            break;
        fat = f;
        difat = d;
    }
    const quint32 dirSector = n;
    const quint32 firstFat = n + 1;
    const quint32 firstDifat = n + 1 + fat;

    QByteArray h(kSector, '\0');
    static const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    memcpy(h.data(), sig, 8);
    put16(h, 24, 0x003E);
    put16(h, 26, 0x0003);
    put16(h, 28, 0xFFFE);
    put16(h, 30, 9);
    put16(h, 32, 6);
    put32(h, 44, fat);
    put32(h, 48, dirSector);
    put32(h, 56, quint32(kMiniCutoff));
    put32(h, 60, kEndOfChain);
    put32(h, 64, 0);
    put32(h, 68, difat ? firstDifat : kEndOfChain);
    put32(h, 72, difat);
    for (int i = 0; i < kHeaderDifat; ++i)
        put32(h, 76 + 4 * i, quint32(i) < fat ? firstFat + quint32(i) : kFreeSect);
    writeBytes(out, h);

    // The stream's sectors, contiguous from sector 0.
    QByteArray chunk;
    for (QIODevice* p : parts) {
        if (!p->seek(0))
            throw ExportError(p->errorString());
        while (!p->atEnd()) {
            chunk = p->read(1 << 16);
            // An empty read before the end counts as a failure; otherwise this loop could spin
            // forever.
            if (chunk.isEmpty())
                throw ExportError(p->errorString());
            writeBytes(out, chunk);
        }
    }
    // Fills up the last sector: 5000 bytes take 10 sectors and get 120 zeros. The parts must
    // deliver exactly the bytes their size() promised, or every later sector would be misplaced.
    writeBytes(out, QByteArray(qint64(n) * kSector - size, '\0'));

    QByteArray dir;
    dir += dirEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    dir += dirEntry(streamName, 2, kNoStream, 0, quint32(padded));
    dir += dirEntry(QString(), 0, kNoStream, 0, 0);
    dir += dirEntry(QString(), 0, kNoStream, 0, 0);
    writeBytes(out, dir);

    // Slots beyond the last used sector stay marked free.
    std::vector<quint32> ids(size_t(fat) * kIdsPerSector, kFreeSect);
    for (quint32 i = 0; i < n; ++i)
        ids[i] = i + 1 < n ? i + 1 : kEndOfChain;
    ids[dirSector] = kEndOfChain;
    for (quint32 i = 0; i < fat; ++i)
        ids[firstFat + i] = kFatSect;
    for (quint32 i = 0; i < difat; ++i)
        ids[firstDifat + i] = kDifSect;
    QByteArray fatBytes(qsizetype(ids.size()) * 4, '\0');
    for (size_t i = 0; i < ids.size(); ++i)
        put32(fatBytes, int(i * 4), ids[i]);
    writeBytes(out, fatBytes);

    for (quint32 d = 0; d < difat; ++d) {
        QByteArray s(kSector, '\0');
        for (int i = 0; i < kIdsPerSector - 1; ++i) {
            const quint32 k = kHeaderDifat + d * (kIdsPerSector - 1) + quint32(i);
            put32(s, 4 * i, k < fat ? firstFat + k : kFreeSect);
        }
        put32(s, kSector - 4, d + 1 < difat ? firstDifat + d + 1 : kEndOfChain);
        writeBytes(out, s);
    }
}

} // namespace kit
