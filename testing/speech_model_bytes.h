#pragma once

#include <QByteArray>
#include <QtEndian>

#include <initializer_list>

namespace vantorel::testing {

// The header of a whisper.cpp speech model file as the base English model
// has it: the ggml magic number, its hyper-parameters and its mel filters'
// size, all 32-bit little-endian.
inline QByteArray speechModelHeader() {
    QByteArray header("\x6c\x6d\x67\x67", 4);
    for (const qint32 value : {51864, 1500, 512, 8, 6, 448, 512, 8, 6, 80, 1, 80, 201}) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        header.append(bytes, 4);
    }
    return header;
}

// A model file of `size` bytes: the header, then varied bytes.
inline QByteArray speechModelBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) % 251);
    const QByteArray header = speechModelHeader();
    bytes.replace(0, header.size(), header);
    return bytes;
}

}  // namespace vantorel::testing
