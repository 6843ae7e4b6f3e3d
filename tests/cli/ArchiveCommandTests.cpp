// Archives through lumenprobe-cli: the members the dialog would offer, and
// every loading command on a member.
#include <gtest/gtest.h>

#include "CliRunner.h"
#include "StoredZip.h"

namespace lumenprobe {
namespace {

using namespace test;

Bytes SampleTap(const char* name)
{
    return TapRecord(0, Header(3, name, 4, 32768, 0)) + TapRecord(255, {1, 2, 3, 4});
}

TEST(ArchiveCommands, MembersListsWhatTheDialogOffers)
{
    TempDir dir;
    const Bytes game = SampleTap("game"), extra = SampleTap("extra");
    const auto zip = dir.Write("games.zip", StoredZip({{"sub/Extra.tap", extra},
                                                      {"readme.txt", Text("notes")},
                                                      {"GAME.TAP", game},
                                                      {"font.ch8", Bytes(768)},
                                                      {"setup.exe", Bytes(10)}}));
    const CliRun run = RunCli({"members", zip.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string time = "1980-01-01 00:00";
    EXPECT_EQ(run.out, "font.ch8\t768\t8x8 character sets\t" + time + "\t....\t" + CrcText(Crc32(Bytes(768))) + "\n" +
                           "GAME.TAP\t29\tSimple tape files\t" + time + "\t....\t" + CrcText(Crc32(game)) + "\n" +
                           "sub/Extra.tap\t29\tSimple tape files\t" + time + "\t....\t" + CrcText(Crc32(extra)) +
                           "\n");
    EXPECT_EQ(run.err, "");

    // Nothing to offer, not readable as an archive, not named as one.
    const auto texts = dir.Write("texts.zip", StoredZip({{"readme.txt", Text("notes")}}));
    const auto noise = dir.Write("noise.zip", Filler(100, 7));
    const auto tap = dir.Write("game.tap", game);
    for (const auto& file : {texts, noise, tap}) {
        const CliRun none = RunCli({"members", file.string()});
        EXPECT_EQ(none.exitCode, 1) << file;
        EXPECT_EQ(none.out, "");
        EXPECT_EQ(none.err, "No compressed file found!\n") << file;
    }
    EXPECT_EQ(RunCli({"members"}).exitCode, 2);
}

TEST(ArchiveCommands, LoadingCommandsTakeAMemberByItsExactName)
{
    TempDir dir;
    const Bytes game = SampleTap("game"), star = SampleTap("star");
    const auto zip = dir.Write("games.zip", StoredZip({{"GAME.TAP", game}, {"*.TAP", star}, {"font.ch8", Bytes(768)}}));

    // The member's own name picks the reader, and its own CRC and size are shown.
    CliRun run = RunCli({"rows", zip.string(), "--member", "GAME.TAP", "--row", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "126\t2\tFILE INFO\tFormat:TAP/BLK,  CRC:" + CrcText(Crc32(game)) + ",  Size:29\t\t\t\t\t\t\n");
    run = RunCli({"values", zip.string(), "--member", "*.TAP", "--row", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "3\ttapebyteheader\tstar\t32768\t4\n");

    // Names are never patterns, and a member without a reader loads nothing.
    for (const char* name : {"*.tap", "GAME.*", "?AME.TAP", "game.tap"}) {
        run = RunCli({"rows", zip.string(), "--member", name});
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_EQ(run.err, "lumenprobe-cli: cannot extract " + std::string(name) + " from " + zip.string() +
                               ": no member of that name\n");
    }
    run = RunCli({"rows", zip.string(), "--member", "font.ch8"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "lumenprobe-cli: no reader accepts " + zip.string() + "|font.ch8\n");

    // --member names a member of an archive only.
    const auto tap = dir.Write("game.tap", game);
    run = RunCli({"rows", tap.string(), "--member", "GAME.TAP"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
}

TEST(ArchiveCommands, WithoutMemberOnlyASingleOfferedMemberLoads)
{
    TempDir dir;
    const Bytes game = SampleTap("game");
    // One tape beside its notes: the tape is what is offered, so it loads.
    const auto one = dir.Write("one.zip", StoredZip({{"readme.txt", Text("notes")}, {"GAME.TAP", game}}));
    CliRun run = RunCli({"values", one.string(), "--row", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "3\ttapebyteheader\tgame\t32768\t4\n");

    // Several: the choice is the user's; the names to choose from are listed.
    const auto two = dir.Write("two.zip", StoredZip({{"b.tap", game}, {"A.TAP", game}}));
    run = RunCli({"rows", two.string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "lumenprobe-cli: " + two.string() + " holds 2 members; choose one with --member NAME:\n" +
                           "  A.TAP\n  b.tap\n");

    // None, or a member that is empty.
    const auto none = dir.Write("none.zip", StoredZip({{"readme.txt", Text("notes")}}));
    run = RunCli({"list", none.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "No compressed file found!\n");
    const auto empty = dir.Write("empty.zip", StoredZip({{"EMPTY.TAP", {}}}));
    run = RunCli({"rows", empty.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "lumenprobe-cli: cannot extract EMPTY.TAP from " + empty.string() + ": the member is empty\n");
}

}  // namespace
}  // namespace lumenprobe
