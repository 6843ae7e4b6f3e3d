#include "imageio/ScreenSave.h"

#include <gif_lib.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <cctype>
#include <sstream>
#include <unordered_map>

#include "document/FileTypes.h"
#include "screen/BmpWriter.h"
#include "screen/ScrFile.h"

namespace lumenprobe {

namespace {

struct FormatByExtension {
    const char* extension;
    ScreenSaveFormat format;
};
const FormatByExtension kSaveFormats[] = {
    {"scr", ScreenSaveFormat::Scr}, {"jpg", ScreenSaveFormat::Jpeg}, {"gif", ScreenSaveFormat::Gif},
    {"bmp", ScreenSaveFormat::Bmp}, {"png", ScreenSaveFormat::Png},
};

bool Usable(const PixelImage& image)
{
    return !image.empty() && image.pixels.size() == std::size_t(image.width) * std::size_t(image.height);
}

// giflib hands the encoded bytes to this in pieces.
int AppendToBytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

std::optional<Bytes> EncodeWithQt(const PixelImage& image, const char* format)
{
    if (!Usable(image)) return std::nullopt;
    // Wraps the pixels without a copy: both are 0xFFRRGGBB words.
    const QImage picture(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                         qsizetype(image.width) * 4, QImage::Format_RGB32);
    QByteArray encoded;
    QBuffer device(&encoded);
    if (!device.open(QIODevice::WriteOnly) || !picture.save(&device, format)) return std::nullopt;
    return Bytes(encoded.begin(), encoded.end());
}

bool WriteReplacing(const std::string& fileName, const Bytes& bytes)
{
    QSaveFile file(QFile::decodeName(fileName.c_str()));
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<Bytes> EncodeScreen(ScreenSaveFormat format, const ScreenBuffer& buffer, const PixelImage& rendered)
{
    switch (format) {
    case ScreenSaveFormat::Scr: {
        std::ostringstream image;
        if (!writeScreenImage(buffer, image, image)) return std::nullopt;
        const std::string bytes = std::move(image).str();
        return Bytes(bytes.begin(), bytes.end());
    }
    case ScreenSaveFormat::Jpeg: return EncodeJpeg(rendered);
    case ScreenSaveFormat::Gif: return EncodeGif(rendered);
    case ScreenSaveFormat::Bmp: return EncodeBmp32(rendered);
    case ScreenSaveFormat::Png: return EncodePng(rendered);
    case ScreenSaveFormat::None: break;
    }
    return std::nullopt;
}

}  // namespace

ScreenSaveFormat ScreenSaveFormatOfName(std::string_view fileName)
{
    std::string extension = ExtensionOfName(fileName);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const FormatByExtension& f : kSaveFormats)
        if (extension == f.extension) return f.format;
    return ScreenSaveFormat::None;
}

std::optional<Bytes> EncodeGif(const PixelImage& image)
{
    // A GIF's sizes are 16-bit.
    if (!Usable(image) || image.width > 0xFFFF || image.height > 0xFFFF) return std::nullopt;

    // The exact colours of the picture become its palette, so nothing is
    // dithered or approximated.
    std::vector<Rgb> colours;
    std::unordered_map<Rgb, GifByteType> indexOf;
    std::vector<GifByteType> indices(image.pixels.size());
    Rgb last = 0;
    GifByteType lastIndex = 0;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const Rgb c = image.pixels[i] | 0xFF000000u;
        if (colours.empty() || c != last) {
            auto [it, added] = indexOf.try_emplace(c, GifByteType(colours.size()));
            if (added) {
                if (colours.size() == 256) return std::nullopt;
                colours.push_back(c);
            }
            last = c;
            lastIndex = it->second;
        }
        indices[i] = lastIndex;
    }
    int bits = 1;
    while ((std::size_t(1) << bits) < colours.size()) ++bits;

    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    if (!map) return std::nullopt;
    for (int k = 0; k < map->ColorCount; ++k) {
        const Rgb c = std::size_t(k) < colours.size() ? colours[std::size_t(k)] : MakeRgb(0, 0, 0);
        map->Colors[k] = {GifByteType(RedOf(c)), GifByteType(GreenOf(c)), GifByteType(BlueOf(c))};
    }

    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendToBytes, &error);
    bool ok = gif != nullptr;
    // The screen descriptor copies the map.
    ok = ok && EGifPutScreenDesc(gif, image.width, image.height, bits, 0, map) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < image.height; ++y)
        ok = EGifPutLine(gif, indices.data() + std::size_t(y) * std::size_t(image.width), image.width) == GIF_OK;
    if (gif && EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    GifFreeMapObject(map);
    if (!ok) return std::nullopt;
    return out;
}

std::optional<Bytes> EncodePng(const PixelImage& image) { return EncodeWithQt(image, "PNG"); }
std::optional<Bytes> EncodeJpeg(const PixelImage& image) { return EncodeWithQt(image, "JPG"); }

ScreenSaveResult SaveScreenAs(const std::string& fileName, const ScreenBuffer& buffer, const PixelImage& rendered)
{
    const ScreenSaveFormat format = ScreenSaveFormatOfName(fileName);
    if (format == ScreenSaveFormat::None) return ScreenSaveResult::NothingWritten;
    const std::optional<Bytes> bytes = EncodeScreen(format, buffer, rendered);
    if (!bytes || !WriteReplacing(fileName, *bytes)) return ScreenSaveResult::Failed;
    return ScreenSaveResult::Written;
}

}  // namespace lumenprobe
