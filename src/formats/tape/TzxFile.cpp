#include "formats/tape/TzxFile.h"

#include <algorithm>
#include <string_view>

#include "document/Expansion.h"
#include "document/FileTypes.h"
#include "formats/tape/TzxBlocks.h"

namespace lumenprobe {

namespace {

constexpr std::string_view kSignature = "ZXTape!\x1A";
constexpr std::size_t kHeaderSize = 10;

// Collects the blocks of an outermost group in a document of their own, so
// that the group can be stored as one meta block of the main document.
class GroupCollector {
public:
    GroupCollector(TSpectrumFile& doc, bool enabled) : doc_(doc), enabled_(enabled) { group_.SetSource(doc.Source()); }

    // The document the block with this ID is read into.
    TSpectrumFile& Before(std::uint8_t id)
    {
        if (!enabled_) return doc_;
        if (id == kTzxGroupStart) ++depth_;
        if (depth_ > 0) return group_;
        if (group_.BlockCount() > 0) MoveGroup(id == kTzxGroupEnd);
        return doc_;
    }

    void After(std::uint8_t id)
    {
        if (!enabled_ || id != kTzxGroupEnd) return;
        if (depth_ == 1 && group_.BlockCount() > 0) MoveGroup(true);
        --depth_;
    }

    // A group still open at the end of the tape stays as it is.
    void Finish()
    {
        if (group_.BlockCount() > 0) MoveGroup(false);
    }

private:
    void MoveGroup(bool implode)
    {
        if (implode) ImplodeGroup(group_, 0);
        CopyBlocksFrom(doc_, group_, 0, -1);
        group_.Clear();
        // The group's rows slice the file as the main document's do.
        group_.SetSource(doc_.Source());
    }

    TSpectrumFile& doc_;
    TSpectrumFile group_;
    bool enabled_;
    int depth_ = 0;
};

int ReadBlocks(ReaderContext& context, bool below120)
{
    ByteReader& stream = context.stream;
    GroupCollector groups(context.doc, context.settings.Boolean("ImplodeTZXGroups"));
    while (!stream.atEnd()) {
        const std::uint8_t id = *stream.u8();
        const TzxBlockReader read = FindTzxBlockReader(id, below120);
        if (!read) return kTzxUnknownBlock;
        TzxBlockContext block{groups.Before(id), stream, below120};
        if (int status = read(block)) return status;
        groups.After(id);
        context.progress.Position(std::int64_t(stream.position()));
    }
    groups.Finish();
    return kTzxOk;
}

int ReadTzx(ReaderContext& context)
{
    ByteReader& stream = context.stream;
    auto header = stream.span(kHeaderSize);
    if (!header) return kTzxUnexpectedEnd;
    if (!std::equal(kSignature.begin(), kSignature.end(), header->begin())) return kTzxBadSignature;
    const int major = (*header)[8], minor = (*header)[9];
    // Version major.minor counts as major + minor / 100 (1.2 is 1.02).
    const bool below120 = major * 100 + minor < 120;
    context.doc.AddFileTypeRowsWithVersion(kFileTzx, context.crcText, std::to_string(major) + "." + std::to_string(minor),
                                           context.fileSize);
    context.progress.Maximum(std::int64_t(stream.size()));
    return ReadBlocks(context, below120);
}

}  // namespace

int ReadTzxFile(ReaderContext& context)
{
    const int status = ReadTzx(context);
    if (status != kTzxOk) context.Report(TzxStatusMessage(status));
    return status;
}

}  // namespace lumenprobe
