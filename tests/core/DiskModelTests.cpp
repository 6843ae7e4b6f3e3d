// The shared disk model: status messages, the file, file list and slot
// lists with their out-of-range answers, and the body kinds by state and size.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "document/BlockTypes.h"
#include "formats/disk/CommonDisk.h"

namespace lumenprobe {
namespace {

using namespace test;

// Statuses 2 to 16 and 24 to 28 each map to their own text, whatever lies between them.
TEST(DiskModel, MessagesAreFoundByStatusAcrossTheGap)
{
    // 17 to 23 belong to disk writing: the codes after them must not slide
    // onto their neighbours' texts.
    const std::pair<int, const char*> cases[] = {
        {2, "Internal error!"},         {4, "Bad image size!"},        {6, "File read error!"},
        {9, "Image is corrupt!"},       {16, "Bad broken header parameters!"},
        {24, "Bad file body found!"},   {25, "Bad file info found!"}, {26, "Unexpected end of file!"},
        {27, "Illegal signature!"},     {28, "Too many files! Only one file allowed!"},
    };
    for (const auto& [status, text] : cases) EXPECT_EQ(DiskStatusMessage(status), text) << status;
    // Statuses with no text answer with an empty string. That covers the writing range, its edges
    // 17 and 23, and values past both ends.
    for (int silent : {0, 1, 17, 20, 23, 29, -1}) EXPECT_EQ(DiskStatusMessage(silent), "") << silent;
}

TEST(DiskModel, FileUnitsAndListsIgnoreOutOfRangeIndexes)
{
    Tcommondiskfile file({5, 6, 0, 0}, true);  // trailing zeros dropped
    // The two trailing zeros are not counted, so only 5 and 6 remain.
    EXPECT_EQ(file.UnitCount(), 2);
    EXPECT_EQ(file.Unit(1), 6);
    // A read at the count or at a negative index answers 0 instead of failing.
    EXPECT_EQ(file.Unit(2), 0);
    EXPECT_EQ(file.Unit(-1), 0);
    // Index 7 is past the two units, so nothing changes: no 99 appears in the later Units() check.
    file.SetUnit(7, 99);
    // Growing to 4 keeps 5 and 6 and fills the two new places with 9.
    file.ResizeUnits(4, 9);
    EXPECT_EQ(file.Units(), (std::vector<std::int32_t>{5, 6, 9, 9}));
    Tcommondiskfile other({1}, false);
    file.AppendUnits(other);
    // Appending the one unit of other gives 4 + 1 = 5.
    EXPECT_EQ(file.UnitCount(), 5);

    Tcommondiskdirectory directory;
    // AppendFile answers with the new file count.
    EXPECT_EQ(directory.AppendFile(std::make_unique<Tcommondiskfile>(std::vector<std::int32_t>{1, 2})), 1);
    EXPECT_EQ(directory.AppendFile(std::make_unique<Tcommondiskfile>(std::vector<std::int32_t>{3})), 2);
    EXPECT_EQ(directory.File(2), nullptr);
    // The bytes used are all units over all files times the unit size: (2 + 1) × 512.
    EXPECT_EQ(directory.UsedBytes(512), 3 * 512);
    // TakeFile gives file 0 to the caller and removes it from the list, leaving one file.
    auto kept = directory.TakeFile(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->UnitCount(), 2);
    EXPECT_EQ(directory.FileCount(), 1);
    // An index past the list is ignored.
    directory.DeleteFile(5);
    EXPECT_EQ(directory.FileCount(), 1);

    directory.SetSlotCount(4, de_free);
    directory.SetSlotState(1, de_fileok);
    // Slot 4 is past the four slots 0 to 3, so the write is ignored and reading it answers
    // de_reserved.
    directory.SetSlotState(4, de_fileok);
    EXPECT_EQ(directory.SlotState(4), de_reserved);
    // Only slot 1 was moved off de_free.
    EXPECT_EQ(directory.UsedSlots(), 1);
}

TEST(DiskModel, BodyKindFollowsStateAndSize)
{
    struct Case {
        std::size_t size;
        bool good;
        int kind;
    };
    // 65535 is the largest size kept as an ordinary kind; one byte more gives an extended kind.
    // good picks whole versus fragment.
    const Case cases[] = {
        {65535, true, standardblock},
        {65536, true, extendeddatablock},
        {65535, false, fragmentblock},
        {65536, false, extendedfragmentblock},
    };
    for (const Case& c : cases) {
        TSpectrumFile doc;
        AddDiskBody(doc, Bytes(c.size, 1), c.good);
        ASSERT_EQ(doc.BlockCount(), 1);
        EXPECT_EQ(doc.GetKind(0), c.kind) << c.size << " " << c.good;
        // The length is kept in full whatever kind is chosen.
        EXPECT_EQ(doc.GetLength(0), std::int64_t(c.size));
    }
}

}  // namespace
}  // namespace lumenprobe
