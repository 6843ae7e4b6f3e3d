/*
 * Reads QBP and QBM files into the document. Both add the file type rows and take every remaining
 * byte. A QBP file becomes one picture block as it is, while a QBM text is split into lines and
 * parsed at once, its sections adding blocks as they are met.
 */
#include "screen/QbpFile.h"

#include <string_view>

#include "document/BlockTypes.h"
#include "document/TextLines.h"
#include "screen/QbpPicture.h"

namespace lumenprobe {

int ReadQbpFile(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    doc.AddFileTypeRows(context.fileTypeId, context.crcText, true, context.fileSize);
    const auto whole = context.stream.span(context.stream.remaining());
    if (!whole || std::int64_t(whole->size()) < context.fileSize) {
        context.Report(QbpStatusMessage(kQbpReadError));
        return kQbpReadError;
    }
    doc.AddBlock(tzxpictureblock, {"QBP-picture", "QBP"}, false, -1, std::int64_t(whole->size()), doc.Share(*whole));
    return kQbpOk;
}

int ReadQbmFile(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    doc.AddFileTypeRows(context.fileTypeId, context.crcText, true, context.fileSize);
    const auto whole = context.stream.span(context.stream.remaining());
    if (!whole || std::int64_t(whole->size()) < context.fileSize) {
        // Map status 13 has the same "File reading error!" text as the QBP one, so kQbpReadError
        // serves here too.
        context.Report(QbmStatusMessage(kQbpReadError));
        return kQbpReadError;
    }
    const std::string_view text(reinterpret_cast<const char*>(whole->data()), whole->size());
    const auto lines = SplitLines(text);
    QbpPicture base;
    const int status = ParseQbm(lines, base, &doc, nullptr, false);
    if (status != kQbmOk) context.Report(QbmStatusMessage(status));
    return status;
}

}  // namespace lumenprobe
