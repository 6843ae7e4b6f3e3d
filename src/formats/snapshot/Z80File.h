// Z80 snapshots (versions 1, 2 and 3): the machine state as information rows,
// the memory as RAM page blocks and the memory the processor sees as one
// "Standard data" block. The version readers are also used by the SLT reader
// for the snapshot at the head of its files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "document/ByteReader.h"
#include "document/ReaderContext.h"
#include "document/SpectrumFile.h"

namespace lumenprobe {

enum Z80Status : int {
    kZ80Ok = 0,
    kZ80ReadError = 1,
    kZ80UnexpectedEnd = 2,
    kZ80UnpackError = 3,
    kZ80DecodeError = 4,  // not this version, or a header or page the format does not allow
};
std::string Z80StatusMessage(int status);

// The machines a Z80 snapshot can name; the value is the index of the text.
enum Z80HardwareType : int {
    kZ80Invalid = 0,
    kZ80Spectrum16k = 1,
    kZ80Spectrum48k = 2,
    kZ80Spectrum128k = 3,
    kZ80SpectrumPlus2 = 4,
    kZ80SpectrumPlus2A = 5,
    kZ80SpectrumPlus3 = 6,
    kZ80Pentagon128 = 7,
    kZ80Scorpion256 = 8,
    kZ80Spectrum16kIf1 = 9,
    kZ80Spectrum48kIf1 = 10,
    kZ80Spectrum128kIf1 = 11,
    kZ80SpectrumPlus2If1 = 12,
    kZ80SpectrumPlus2AIf1 = 13,
    kZ80SpectrumPlus3If1 = 14,
    kZ80Spectrum16kMgt = 15,
    kZ80Spectrum48kMgt = 16,
    kZ80Spectrum128kMgt = 17,
    kZ80SpectrumPlus2Mgt = 18,
    kZ80SpectrumPlus2AMgt = 19,
    kZ80SpectrumPlus3Mgt = 20,
    kZ80DidaktikKompakt = 21,
    kZ80SamRam = 22,
    kZ80TimexTC2048 = 23,
    kZ80TimexTC2068 = 24,
    kZ80TimexTS2068 = 25,
};
constexpr int kZ80HardwareTypeCount = 26;

// The "Hardware type" row's text; "Invalid" outside the table.
const char* Z80HardwareTypeText(int type);
// The type a header names: mode (offset 34), version (2 or 3) and the
// modify-hardware flag (bit 7 of offset 37).
int Z80HardwareTypeOfMode(int mode, int version, bool modified);
// The memory layout of a type (a ModelFamily).
int Z80ModelFamily(int type);

// Run-length encoding of the format: EDh EDh n b stands for n copies of b,
// every other byte for itself; with stopAtEndMarker the four bytes
// 00h EDh EDh 00h end the data.
// The size the bytes unpack to.
std::uint64_t UnpackZ80Data(std::span<const std::uint8_t> bytes, bool stopAtEndMarker);
// Unpacks into `out`, never past its end; returns the bytes written.
std::size_t UnpackZ80Data(std::span<const std::uint8_t> bytes, bool stopAtEndMarker, std::span<std::uint8_t> out);

// Each version reader starts at the stream position (the first byte of the
// main header); "the end of the file" is the end of the stream. With
// stopWhenComplete the page reading stops once every page of the model is
// read (the SLT reader's table follows them).
int ReadZ80Version1(TSpectrumFile& doc, ByteReader& stream);
int ReadZ80Version2(TSpectrumFile& doc, ByteReader& stream, bool stopWhenComplete);
int ReadZ80Version3(TSpectrumFile& doc, ByteReader& stream, bool stopWhenComplete);

// Removes the rows from index `count` on: what a failed attempt appended.
void DropRowsFrom(TSpectrumFile& doc, int count);

// The reader of the Z80 file type: tries version 3, then 2, then 1.
int ReadZ80File(ReaderContext& context);

}  // namespace lumenprobe
