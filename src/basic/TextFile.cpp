/*
 * Takes everything left in the stream as one span and appends it as a single block. The block's
 * kind, and for the editor formats a name, follow the file type id. When the span cannot be taken,
 * it reports the read-error message and returns that status.
 */
#include "basic/TextFile.h"

#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

// Indexed by TextFileStatus.
const char* const kTextMessages[] = {"", "File read error!"};

struct DocumentKind {
    int kind;
    const char* name;  // nullptr: the kind takes no name
};

DocumentKind KindOfType(int fileTypeId)
{
    switch (fileTypeId) {
    case kFileFwd: return {tzxquendleblock, "FWD-document"};
    case kFileFwl: return {tzxquendleblock, "FWL-document"};
    case kFileFwe: return {fenwrightdocument, "FWE-document"};
    default: return {tzxasciiblock, nullptr};
    }
}

}  // namespace

std::string TextFileStatusMessage(int status)
{
    // Status 0 and unknown codes give an empty message.
    if (status <= 0 || status >= int(std::size(kTextMessages))) return {};
    return kTextMessages[status];
}

int ReadTextDocument(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    doc.AddFileTypeRows(context.fileTypeId, context.crcText, true, context.fileSize);
    auto whole = context.stream.span(context.stream.remaining());
    if (!whole) {
        context.Report(TextFileStatusMessage(kTextReadError));
        return kTextReadError;
    }
    const DocumentKind k = KindOfType(context.fileTypeId);
    Args args;
    // Plain text gets no name argument.
    if (k.name) args.emplace_back(k.name);
    // The bytes stay as they are (line ends included); the Text view splits them.
    doc.AddBlock(k.kind, args, false, -1, std::int64_t(whole->size()), doc.Share(*whole));
    return kTextOk;
}

}  // namespace lumenprobe
