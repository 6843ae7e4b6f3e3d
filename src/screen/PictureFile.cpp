/*
 * Reads a picture file into the document. After the file type rows, a SevenUp file goes to its own
 * reader; any other type has all its remaining bytes stored as one picture block, labelled from
 * the table entry that matches the file type.
 */
#include "screen/PictureFile.h"

#include "document/BlockTypes.h"
#include "document/FileTypes.h"
#include "screen/SevenUpFile.h"

namespace lumenprobe {

namespace {

struct PictureArgs {
    int fileTypeId;
    const char* description;
    const char* type;
};
constexpr PictureArgs kPictureArgs[] = {
    {kFileBmp, "BMP-picture", "BMP"},
    {kFileGif, "GIF-picture", "GIF"},
    {kFileJpg, "JPG-picture", "JPG"},
    {kFilePng, "PNG-picture", "PNG"},
};

}  // namespace

int ReadPictureFile(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    doc.AddFileTypeRows(context.fileTypeId, context.crcText, true, context.fileSize);
    if (context.fileTypeId == kFileSev) return ReadSevFile(context) == kSevOk ? kPictureOk : kPictureSevFailed;
    for (const PictureArgs& p : kPictureArgs) {
        if (p.fileTypeId != context.fileTypeId) continue;
        const auto whole = context.stream.span(context.stream.remaining());
        if (!whole) {
            context.Report("File read error!");
            return kPictureReadError;
        }
        doc.AddBlock(tzxpictureblock, {p.description, p.type}, false, -1, std::int64_t(whole->size()),
                     doc.Share(*whole));
        return kPictureOk;
    }
    // A file type that matches no table entry ends here with kPictureReadError, with its type rows
    // already added and no message shown.
    return kPictureReadError;
}

}  // namespace lumenprobe
