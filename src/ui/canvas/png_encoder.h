#pragma once
// PNG encoding of a drawing bitmap on every core: the rows are cut into
// parts, each part filtered and compressed on its own thread into a run of
// one zlib stream, and the runs written in order. The file is an ordinary
// 8-bit RGB PNG that any reader takes.

#include <QByteArray>
#include <QImage>
#include <optional>

namespace tavorin {

// The PNG file of an opaque 32-bit bitmap (QImage::Format_RGB32), with its
// resolution; nothing for another format (the caller falls back to Qt's
// writer) or when the compressor fails.
std::optional<QByteArray> EncodePng(const QImage& image, int threads);

}  // namespace tavorin
