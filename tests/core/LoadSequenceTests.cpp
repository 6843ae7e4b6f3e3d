#include <gtest/gtest.h>

#include <new>

#include "TestSupport.h"
#include "load/LoadSequence.h"

namespace lumenprobe {
namespace {

using namespace test;

struct Outcome {
    LoadResult result;
    std::string message;
};

Outcome Load(TSpectrumFile& doc, const Bytes& bytes, std::string_view name, bool runOutOfMemory = false)
{
    Outcome outcome;
    LoadFeedback feedback;
    feedback.showMessages = true;
    feedback.showMessage = [&outcome](const std::string& m) { outcome.message = m; };
    // The readers report progress between blocks; an allocation failing
    // there stands for one failing anywhere in the reader.
    if (runOutOfMemory) feedback.progress.setPosition = [](std::int64_t) { throw std::bad_alloc(); };
    outcome.result = LoadBytes(doc, bytes, name, Settings{}, feedback);
    return outcome;
}

TEST(LoadSequence, RunningOutOfMemoryFailsThatLoadAlone)
{
    const Bytes tap = TapRecord(0, Header(3, "code", 3, 32768, 0)) + TapRecord(255, Bytes{1, 2, 3});
    TSpectrumFile doc;
    ASSERT_NE(Load(doc, tap, "a.tap").result.fileTypeId, 0);
    ASSERT_GT(doc.BlockCount(), 0);

    const Outcome failed = Load(doc, tap, "a.tap", true);
    EXPECT_EQ(failed.result.fileTypeId, 0);
    EXPECT_TRUE(failed.result.readerRan);
    EXPECT_EQ(failed.message, kOutOfMemoryMessage);
    EXPECT_EQ(doc.BlockCount(), 0);
    EXPECT_EQ(doc.Source(), nullptr);

    // The update brackets the reader had open are closed: changes are
    // announced again, and the next load works as if nothing had happened.
    int announced = 0;
    doc.OnModified = [&announced] { ++announced; };
    doc.AddInfoRow(commonfiletypeinfo, {"x"}, false);
    EXPECT_EQ(announced, 1);
    EXPECT_NE(Load(doc, tap, "a.tap").result.fileTypeId, 0);
}

TEST(LoadSequence, TellsAFailedReaderFromAMissingOne)
{
    TSpectrumFile doc;
    const Outcome noReader = Load(doc, Bytes(768), "font.ch8");
    EXPECT_EQ(noReader.result.fileTypeId, 0);
    EXPECT_FALSE(noReader.result.readerRan);
    const Outcome failed = Load(doc, Text("Kalvenhart Meta File"), "damaged.khm");
    EXPECT_EQ(failed.result.fileTypeId, 0);
    EXPECT_TRUE(failed.result.readerRan);
}

}  // namespace
}  // namespace lumenprobe
