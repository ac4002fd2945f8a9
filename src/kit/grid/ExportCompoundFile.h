#pragma once
#include <QList>
#include <QString>

class QIODevice;

namespace kit {

// Writes a compound document (the OLE2 container of .xls files: version 3,
// 512-byte sectors) holding one stream named streamName whose bytes are the
// parts one after the other, each read from its start to its end.
// A stream shorter than 4096 bytes is padded with zero bytes to that size so
// that no mini stream is needed (workbook readers stop at the last EOF).
// Throws ExportError when writing or reading fails.
void writeCompoundFile(QIODevice& out, const QString& streamName, const QList<QIODevice*>& parts);

} // namespace kit
