/*
 * Draws the small icon shown beside each block kind in the document. A table, built once, gives
 * every kind a shape, a colour and a short label, and each shape has its own drawing routine on an
 * IconCanvas. DrawBlockIcon looks the kind up, using entry 0 for anything IsBlockKind rejects,
 * turns the colour and label into Qt types and picks the routine by shape. BlockIcon keeps one
 * QIcon per kind, filled on first request with 16, 24 and 32-pixel renderings. The routines place
 * everything within a 0 to 16 square on each axis whatever pixel size is asked for, so the canvas
 * has to map that square onto the requested size.
 */
#include "ui/BlockIcons.h"

#include <QString>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "document/BlockKinds.h"
#include "ui/IconCanvas.h"

namespace lumenprobe::ui {

namespace {

// Selects the drawing routine in DrawBlockIcon's switch; many kinds share a shape and differ only
// by colour and label. A new shape also needs a case there, because the switch has no default and
// a shape without a case draws nothing onto the canvas.
enum class Shape {
    Empty,
    Card,       // a file header: white card with a band in the medium's colour
    Data,       // a block of bytes
    Chip,       // a memory page or ROM
    Tag,        // an information row
    Screen,     // a Spectrum screen
    Wave,       // a signal block, told apart by its label
    Tone,       // a pure tone
    Pulses,     // a pulse sequence
    Document,   // a text
    Listing,    // a BASIC listing
    Table,      // system variables, channels
    Glyph,      // user-defined graphics
    Grid,       // character maps and tiles
    Picture,    // an embedded picture
    Palette,    // a ULAplus palette
    Box,        // a meta block: rows packed into one
    Flag,       // a browse point
    // Two upright bars on the shared wave background.
    Pause,
    // A filled square on the wave background, with the label inside when there is one.
    Stop,
    // GroupOpen and GroupClose draw the same bracket-and-lines picture mirrored left to right.
    GroupOpen,
    GroupClose,
    Bubble,     // a message
    Cassette,   // a loader or an embedded tape
    Floppy,     // a disk, its format and geometry
};

// One table entry. The defaults (Empty shape, colour 0, no label) stay in place for any kind
// BuildTable never sets, so such a kind is drawn as an outlined square in black.
struct IconDef {
    Shape shape = Shape::Empty;
    // Written as 0xRRGGBB with no alpha; QColor(QRgb) ignores the alpha byte and makes the colour
    // opaque. For some shapes (Screen, Picture, Palette) this is the background rather than an
    // accent.
    QRgb colour = 0;
    // Text drawn on the icon. Several drawers switch to a label-free picture when it is empty:
    // Data draws three bars, Document five text lines, Listing three rows, Grid the letters A and
    // B, and Cassette two reels.
    std::string label;
};

// One colour per medium or family, so a row's origin shows at a glance.
constexpr QRgb kTape = 0x1F5FBF;
constexpr QRgb kMicrodrive = 0x12808A;
constexpr QRgb kPlus3 = 0x7A3FB5;
constexpr QRgb kTrdos = 0xC8651B;
constexpr QRgb kMgt = 0x2E8B3A;
constexpr QRgb kData = 0x2F62C8;
constexpr QRgb kCustom = 0x8E44AD;
constexpr QRgb kBroken = 0xC0392B;
constexpr QRgb kTzx = 0x1E7F5C;
constexpr QRgb kFlow = 0xA0522D;
constexpr QRgb kPzx = 0x1A7FA0;
constexpr QRgb kCsw = 0x566573;
constexpr QRgb kWarajevo = 0x7D6608;
constexpr QRgb kSlt = 0x9C5700;
constexpr QRgb kSnapshot = 0xB07D00;
constexpr QRgb kSzx = 0xB8326E;
constexpr QRgb kCommon = 0x4A6A8A;
constexpr QRgb kDiskInfo = 0x7A5230;
constexpr QRgb kMemory = 0x2C3A47;
constexpr QRgb kRom = 0x6E2C2C;
// Same value as kTape, so BASIC blocks and tape headers share a colour.
constexpr QRgb kBasic = 0x1F5FBF;
constexpr QRgb kTimex = 0x8A6D00;

// Starts from value-initialised entries and fills them by kind index. Every kind constant passed
// to set must be below kBlockKindCount, because set indexes the array directly. A kind set twice
// keeps its last values.
std::array<IconDef, kBlockKindCount> BuildTable()
{
    std::array<IconDef, kBlockKindCount> t{};
    // Replaces the whole entry for that kind; the label defaults to empty and is moved in.
    auto set = [&t](int kind, Shape shape, QRgb colour, std::string label = {}) {
        t[kind] = {shape, colour, std::move(label)};
    };
    using S = Shape;

    set(noblock, S::Empty, 0x909090);

    // Headers, by medium (band colour) and file type (letter).
    set(tapeprogramheader, S::Card, kTape, "P");
    set(tapeprogramlineheader, S::Card, kTape, "PL");
    set(tapenumheader, S::Card, kTape, "N");
    set(tapealphaheader, S::Card, kTape, "$");
    set(tapebyteheader, S::Card, kTape, "C");
    set(tapescreensheader, S::Card, kTape, "S");
    set(tapecustomheader, S::Card, kTape, "?");
    set(tapebrokenheader, S::Card, kBroken, "!");
    set(mdrprintheader, S::Card, kMicrodrive, "PR");
    set(mdrprogramheader, S::Card, kMicrodrive, "P");
    set(mdrprogramlineheader, S::Card, kMicrodrive, "PL");
    set(mdrnumheader, S::Card, kMicrodrive, "N");
    set(mdralphaheader, S::Card, kMicrodrive, "$");
    set(mdrbyteheader, S::Card, kMicrodrive, "C");
    set(mdrscreensheader, S::Card, kMicrodrive, "S");
    set(dskprogramheader, S::Card, kPlus3, "P");
    set(dskprogramlineheader, S::Card, kPlus3, "PL");
    set(dsknumheader, S::Card, kPlus3, "N");
    set(dskalphaheader, S::Card, kPlus3, "$");
    set(dskbyteheader, S::Card, kPlus3, "C");
    set(dskscreensheader, S::Card, kPlus3, "S");
    set(dskcustomheader, S::Card, kPlus3, "?");
    set(dskbrokenheader, S::Card, kPlus3, "!");
    set(dskheaderless, S::Card, kPlus3, "-");
    set(trdprogramheader, S::Card, kTrdos, "P");
    set(trdprogramlineheader, S::Card, kTrdos, "PL");
    set(trdnumheader, S::Card, kTrdos, "N");
    set(trdalphaheader, S::Card, kTrdos, "$");
    set(trdbyteheader, S::Card, kTrdos, "C");
    set(trdscreensheader, S::Card, kTrdos, "S");
    set(trdcustomheader, S::Card, kTrdos, "?");
    set(trdprintheader, S::Card, kTrdos, "PR");
    set(mgtprogramheader, S::Card, kMgt, "P");
    set(mgtprogramlineheader, S::Card, kMgt, "PL");
    set(mgtnumheader, S::Card, kMgt, "N");
    set(mgtalphaheader, S::Card, kMgt, "$");
    set(mgtbyteheader, S::Card, kMgt, "C");
    set(mgtbyteautostartheader, S::Card, kMgt, "CA");
    set(mgtscreensheader, S::Card, kMgt, "S");
    set(mgtscreensautostartheader, S::Card, kMgt, "SA");
    set(mgtcustomheader, S::Card, kMgt, "?");
    set(mgt48ksnapshotheader, S::Card, kMgt, "48");
    set(mgt128ksnapshotheader, S::Card, kMgt, "128");
    set(mgtopentypeheader, S::Card, kMgt, "OT");
    set(mgtexecuteheader, S::Card, kMgt, "EX");
    set(mgtunidossubdir, S::Card, kMgt, "DIR");
    set(mgtcreateheader, S::Card, kMgt, "CR");
    set(mgtsamfile, S::Card, kMgt, "SAM");

    // Bodies.
    set(standardblock, S::Data, kData);
    set(customblock, S::Data, kCustom);
    set(brokenblock, S::Data, kBroken, "!");
    set(brokencustomblock, S::Data, kCustom, "!");
    set(fragmentblock, S::Data, kData, "FR");
    set(tzxpuredata, S::Data, kTzx, "PD");
    set(tzxturbodata, S::Data, kTzx, "TD");
    set(tzxgeneralizeddatablock, S::Data, kTzx, "GD");
    set(extendeddatablock, S::Data, kData, "EX");
    set(extendedfragmentblock, S::Data, kData, "EF");
    set(pzxdatablock, S::Data, kPzx, "PZX");
    set(sltlevelblock, S::Data, kSlt, "LV");
    set(mcodeblock, S::Data, kMemory, "Z80");
    set(stacksblock, S::Data, kMemory, "SP");
    set(filecontent, S::Document, kData);

    // Memory.
    set(romblock, S::Chip, kRom, "ROM");
    // Sixty-four RAM page kinds from RamPageKind, each labelled with its decimal page number, so
    // page 7 shows "7" and page 63 shows "63" in the chip's 12-unit text area.
    for (int page = 0; page < 64; ++page) set(RamPageKind(page), S::Chip, kMemory, std::to_string(page));
    set(sysvarblock, S::Table, kBasic, "SV");
    set(channelblock, S::Table, kBasic, "CH");
    set(programblock, S::Listing, kBasic);
    set(varsblock, S::Document, kBasic, "X=");
    set(remlinecode, S::Listing, kBasic, "REM");
    set(datalinecode, S::Listing, kBasic, "DAT");
    set(udgblock, S::Glyph, kBasic);

    // Screens and pictures.
    set(screensblock, S::Screen, 0xF0F0F0);
    set(tzxseparatescreensblock, S::Screen, 0xF0F0F0, "TZ");
    set(timexhicolorscreensblock, S::Screen, 0xFFF3C0, "HC");
    set(timexhiresscreensblock, S::Screen, 0xE0E0E0, "HR");
    set(mltscreensblock, S::Screen, 0xD8F0D8, "ML");
    set(pixelsscreenblock, S::Screen, 0xFFFFFF, "PX");
    set(tzxpictureblock, S::Picture, 0x87BDEB);
    set(ulapluspalette, S::Palette, 0x202020);
    set(colouredcharmap, S::Grid, 0xC03030);
    set(transparentcharmap, S::Grid, 0x909090);
    set(ctileblock, S::Grid, 0x2E8B57, "CT");
    set(btileblock, S::Grid, 0x1F5FBF, "BT");

    // Signals.
    set(tzxpuretone, S::Tone, kTzx);
    set(tzxpulsesequence, S::Pulses, kTzx);
    set(tzxdirectrecording, S::Wave, kTzx, "DR");
    set(tzxc64block, S::Wave, kTzx, "64");
    set(tzxc64turboblock, S::Wave, kTzx, "T64");
    set(tzxgeneralizedsync, S::Wave, kTzx, "GS");
    set(tzxpilotsyncsymbols, S::Wave, kTzx, "PSY");
    set(tzxpilotsyncdatastream, S::Wave, kTzx, "PST");
    set(tzxgeneralizeddata, S::Wave, kTzx, "GDA");
    set(tzxdatasymbols, S::Wave, kTzx, "DSY");
    set(tzxdatastream, S::Wave, kTzx, "DST");
    set(tzxgenericpulses, S::Wave, kTzx, "GP");
    set(cswrecordingblock, S::Wave, kCsw, "CSW");
    set(cswsetsignallevel, S::Wave, kCsw, "LVL");
    set(warajevotonesampleblock, S::Wave, kWarajevo, "WS");

    // Tape control.
    set(tzxpauseblock, S::Pause, kTzx);
    set(pzxpauseblock, S::Pause, kPzx);
    set(tzxstopblock, S::Stop, kTzx);
    set(tzxstoptape48kblock, S::Stop, kTzx, "48");
    set(tzxgroupstartblock, S::GroupOpen, kTzx);
    set(tzxgroupendblock, S::GroupClose, kTzx);
    set(tzxjumpblock, S::Tag, kFlow, "JMP");
    set(tzxloopstartblock, S::Tag, kFlow, "L[");
    set(tzxloopendblock, S::Tag, kFlow, "L]");
    set(tzxcallblock, S::Tag, kFlow, "CAL");
    set(tzxreturnblock, S::Tag, kFlow, "RET");
    set(tzxselectionblock, S::Tag, kFlow, "SEL");
    set(tzxskipblock, S::Tag, kFlow, "SKP");
    set(metablock, S::Box, 0xB5835A);
    set(browsepoint, S::Flag, 0xD03030);

    // Tape information.
    set(tzxtextblock, S::Document, kTzx, "T");
    set(tzxasciiblock, S::Document, kTzx, "A");
    set(tzxarchiveblock, S::Document, kTzx, "AI");
    set(tzxmessageblock, S::Bubble, kTzx);
    set(tzxhardwareblock, S::Tag, kTzx, "HW");
    set(tzxemulationblock, S::Tag, kTzx, "EM");
    set(tzxcustominfoblock, S::Tag, kTzx, "CI");
    set(tzxsnapshotblock, S::Tag, kTzx, "SNA");
    set(tzxpoketrainerlist, S::Tag, kTzx, "PKL");
    set(tzxtrainerblock, S::Tag, kTzx, "TRN");
    set(tzxpokeblock, S::Tag, kTzx, "POK");
    set(tzxquendleblock, S::Tag, kTzx, "Q");
    set(sltborderblock, S::Tag, kSlt, "BD");

    // Loaders.
    set(standardloader, S::Cassette, kTape, "L");
    set(standardscreenloader, S::Cassette, kTape, "LS");
    set(turboloader, S::Cassette, kTape, "T");
    set(turboscreenloader, S::Cassette, kTape, "TS");
    set(betabasicloader, S::Cassette, kTape, "BB");

    // Machine state of snapshots.
    set(reg1info, S::Tag, kSnapshot, "R1");
    set(reg2info, S::Tag, kSnapshot, "R2");
    set(reg3info, S::Tag, kSnapshot, "R3");
    set(pcinfo, S::Tag, kSnapshot, "PC");
    set(iminfo, S::Tag, kSnapshot, "IM");
    set(iff1info, S::Tag, kSnapshot, "IF1");
    set(iff2info, S::Tag, kSnapshot, "IF2");
    set(borderinfo, S::Tag, kSnapshot, "BRD");
    set(rreginfo, S::Tag, kSnapshot, "R");
    set(ldirinfo, S::Tag, kSnapshot, "LDI");
    set(videosyncinfo, S::Tag, kSnapshot, "VS");
    set(z80switch, S::Tag, kSnapshot, "Z80");
    set(joystickmap, S::Tag, kSnapshot, "JM");
    set(joystickinfo, S::Tag, kSnapshot, "JOY");
    set(out7ffdinfo, S::Tag, kSnapshot, "7FD");
    set(outfffdinfo, S::Tag, kSnapshot, "FFD");
    set(out1ffdinfo, S::Tag, kSnapshot, "1FD");
    set(outeff7info, S::Tag, kSnapshot, "EF7");
    set(outffinfo, S::Tag, kSnapshot, "FF");
    set(ayregsinfo, S::Tag, kSnapshot, "AY");
    set(hardwaretype, S::Tag, kSnapshot, "HW");
    set(writeprotection, S::Tag, kSnapshot, "WP");
    set(volumelabel, S::Tag, kSnapshot, "VOL");
    set(sempokeinfo, S::Tag, kSnapshot, "POK");
    set(semswitch, S::Tag, kSnapshot, "SEM");
    set(snaswitch, S::Tag, kSnapshot, "SNA");
    set(spswitch, S::Tag, kSnapshot, "SP");
    set(zxswitch, S::Tag, kSnapshot, "ZX");
    set(rawswitch, S::Tag, kSnapshot, "RAW");
    set(state74ls259info, S::Tag, kSnapshot, "259");
    set(ulaplusreginfo, S::Tag, kSnapshot, "ULA");
    set(commonrambankinfo, S::Tag, kCommon, "RAM");

    // SZX blocks.
    set(szxswitch, S::Tag, kSzx, "SZX");
    set(szxcreatorblock, S::Tag, kSzx, "CRT");
    set(szxmultifaceblock, S::Tag, kSzx, "MF");
    set(szxinterface2block, S::Tag, kSzx, "IF2");
    set(szxinterface1block, S::Tag, kSzx, "IF1");
    set(szxbeta128block, S::Tag, kSzx, "BET");
    set(szxgeneralsoundblock, S::Tag, kSzx, "GS");
    set(szxoutfeinfo, S::Tag, kSzx, "FE");
    set(szxmicrospeechinfo, S::Tag, kSzx, "MS");
    set(szxspecdruminfo, S::Tag, kSzx, "DRM");
    set(szxkeyboardspecialinfo, S::Tag, kSzx, "KB");
    set(szxjoystickspecialinfo, S::Tag, kSzx, "JS");
    set(szxmouseinfo, S::Tag, kSzx, "MOU");
    set(szxplus3info, S::Tag, kSzx, "+3");
    set(szxtimexCLDregsinfo, S::Tag, kSzx, "TX");
    set(szxgschannelvolumes, S::Tag, kSzx, "GSV");
    set(szxgschanneloutputs, S::Tag, kSzx, "GSO");
    set(szxcovoxinfo, S::Tag, kSzx, "COV");
    set(szxplusdinfo, S::Tag, kSzx, "+D");
    set(szxsimpleideinfo, S::Tag, kSzx, "IDE");
    set(szxZXATASPblock, S::Tag, kSzx, "ATA");
    set(szxcompactflash, S::Tag, kSzx, "CF");
    set(szxgeneralsoundrampage, S::Chip, kSzx, "GS");
    set(szxplusdromblock, S::Chip, kSzx, "+D");
    set(szxZXATASPrampage, S::Chip, kSzx, "AT");
    set(szxcompactflashrampage, S::Chip, kSzx, "CF");
    set(szxtimexrampage, S::Chip, kSzx, "TX");
    set(szxembeddedtapeblock, S::Cassette, kSzx, "E");
    set(szxlinkedtapeblock, S::Cassette, kSzx, "LNK");
    set(szxlinkedcartridgeblock, S::Tag, kSzx, "MDR");
    set(szxlinkeddskblock, S::Floppy, kSzx, "L");
    set(szxembeddedbeta128diskblock, S::Floppy, kSzx, "EB");
    set(szxlinkedbeta128diskblock, S::Floppy, kSzx, "LB");
    set(szxembeddedplusdiskblock, S::Floppy, kSzx, "E+D");
    set(szxlinkedplusdiskblock, S::Floppy, kSzx, "L+D");

    // File descriptions.
    set(commonfiletypeinfo, S::Tag, kCommon, "TYP");
    set(commonfileinfo, S::Document, kCommon);
    set(commonversioninfo, S::Tag, kCommon, "VER");
    set(commondescription, S::Document, kCommon, "D");
    set(fenwrightdocument, S::Document, 0x8B4513, "FW");
    set(imageformatdescription, S::Document, kDiskInfo, "IMG");
    set(mappositiondata, S::Tag, 0x6B8E23, "MAP");

    // Disks.
    set(commondiskcreatorinfo, S::Floppy, kDiskInfo, "CR");
    set(commondisktypeinfo, S::Floppy, kDiskInfo, "TY");
    set(commondisksidesinfo, S::Floppy, kDiskInfo, "SD");
    set(commondisktracksinfo, S::Floppy, kDiskInfo, "TR");
    set(commondisksectorinfo, S::Floppy, kDiskInfo, "SC");
    set(commondiskblocksinfo, S::Floppy, kDiskInfo, "BL");
    set(commondiskreservedinfo, S::Floppy, kDiskInfo, "RS");
    set(commondiskfatinfo, S::Floppy, kDiskInfo, "FAT");
    set(dskformat_180k_plus3, S::Floppy, kPlus3, "180");
    set(dskformat_720k_plus3, S::Floppy, kPlus3, "720");
    set(dskformat_180k_CPCdata, S::Floppy, kPlus3, "CPD");
    set(dskformat_180k_CPCsystem, S::Floppy, kPlus3, "CPS");
    set(trdformat_ds80tracks, S::Floppy, kTrdos, "D80");
    set(trdformat_ds40tracks, S::Floppy, kTrdos, "D40");
    set(trdformat_ss80tracks, S::Floppy, kTrdos, "S80");
    set(trdformat_ss40tracks, S::Floppy, kTrdos, "S40");
    set(mgtformat, S::Floppy, kMgt, "MGT");
    set(imgformat, S::Floppy, kMgt, "IMG");

    // Returned by value into Table's static, so the building runs only once.
    return t;
}

// The function-local static is initialised on the first call, which C++ guarantees happens once
// even with concurrent callers. Every later call returns the same array.
const std::array<IconDef, kBlockKindCount>& Table()
{
    static const auto table = BuildTable();
    return table;
}

// Integer arithmetic truncates each channel. For example, red 0x1F (31) at 60 percent gives 31 +
// 224*60/100 = 31 + 134 = 165. Callers here pass 35 to 88, keeping each channel within 0 to 255.
QColor Tint(QColor c, int percent)
{
    // Mix with white: percent 0 keeps the colour, 100 gives white.
    return QColor(c.red() + (255 - c.red()) * percent / 100, c.green() + (255 - c.green()) * percent / 100,
                  c.blue() + (255 - c.blue()) * percent / 100);
}

// Fill for cards, pages and tables, and the text colour on dark backgrounds.
const QColor kWhite(255, 255, 255);
// Dark grey for text on light screen paper and for the cassette reels.
const QColor kInk(40, 40, 40);

// A white card with a darker rim and a 3-unit band across the top in the medium's colour. The
// file-type letters sit centred below the band.
void DrawCard(IconCanvas& c, QColor colour, const QString& label)
{
    // QColor::darker(140) divides the brightness by 1.4, so the rim is a deeper shade of the band
    // colour.
    c.RoundedBox(1, 1, 14, 14, 1.5, kWhite, colour.darker(140));
    c.Fill(2, 2, 12, 3, colour);
    if (label.isEmpty()) return;
    c.TextCentred(1, 7, 14, label, colour.darker(130));
}

// A solid rounded block. Without a label it carries three pale bars, the last shorter; with a
// label one pale bar moves up to y 4 and white text fills the middle.
void DrawData(IconCanvas& c, QColor colour, const QString& label)
{
    c.RoundedBox(1, 2, 14, 12, 2, colour, colour.darker(150));
    const QColor light = Tint(colour, 60);
    if (label.isEmpty()) {
        c.Fill(3, 5, 10, 1, light);
        c.Fill(3, 8, 10, 1, light);
        c.Fill(3, 11, 6, 1, light);
    } else {
        c.Fill(3, 4, 10, 1, light);
        c.TextCentred(1, 7, 14, label, kWhite);
    }
}

// Pins of 2 units stick out on each side at y 3, 6, 9 and 12 and meet the body edges at x 2 and
// 14. A pale notch marks the top centre. The label is always drawn, since every Chip entry in the
// table has one.
void DrawChip(IconCanvas& c, QColor colour, const QString& label)
{
    const QColor leg(150, 150, 150);
    for (double y : {3.0, 6.0, 9.0, 12.0}) {
        c.Fill(0, y, 2, 1, leg);
        c.Fill(14, y, 2, 1, leg);
    }
    c.RoundedBox(2, 1, 12, 14, 1, colour, colour.darker(160));
    c.Fill(7, 1, 2, 1, Tint(colour, 40));
    c.TextCentred(2, 6, 12, label, kWhite);
}

// A full-width pill with white centred text; it is the shape most of the table uses.
void DrawTag(IconCanvas& c, QColor colour, const QString& label)
{
    c.RoundedBox(0, 2, 16, 11, 2.5, colour, colour.darker(140));
    c.TextCentred(0, 5, 16, label, kWhite);
}

// A dark 16 by 12 bezel around a 14 by 10 paper area, with a neck and a wider base beneath it. The
// paper colours in the table are light, which is why the label uses dark ink.
void DrawScreen(IconCanvas& c, QColor paper, const QString& label)
{
    const QColor frame(48, 48, 48);
    c.Fill(0, 1, 16, 12, frame);
    c.Fill(1, 2, 14, 10, paper);
    // The four rainbow stripes of the machine's case.
    const QColor stripes[4] = {QColor(230, 0, 0), QColor(250, 220, 0), QColor(0, 200, 0), QColor(0, 200, 220)};
    // Each stripe is shifted 1.6 units right of the one before. For i = 0 it runs from (8.5, 11.6)
    // up to (11.7, 7.5), and the stripe for i = 1 starts at x 10.1.
    for (int i = 0; i < 4; ++i) c.Line(8.5 + 1.6 * i, 11.6, 11.7 + 1.6 * i, 7.5, stripes[i], 1.5);
    c.Fill(6, 13, 4, 1, frame);
    c.Fill(4, 14, 8, 1, frame);
    if (!label.isEmpty()) c.Text(2, 3, label, kInk);
}

// The shared background for Wave, Tone, Pulses, Pause, Stop and the group shapes: an 85 percent
// tint inside an outline in the full colour.
void DrawWaveFrame(IconCanvas& c, QColor colour) { c.RoundedBox(0, 1, 16, 14, 2, Tint(colour, 85), colour); }

void DrawWave(IconCanvas& c, QColor colour, const QString& label)
{
    DrawWaveFrame(c, colour);
    // Two periods of a square wave between y 7 and 3.5, leaving the lower half free for the label
    // at y 9. That label is what tells the many Wave kinds apart.
    c.Polyline(QPolygonF({{2, 7}, {4, 7}, {4, 3.5}, {7, 3.5}, {7, 7}, {9, 7}, {9, 3.5}, {12, 3.5}, {12, 7}, {14, 7}}),
               colour, 1.2);
    c.TextCentred(0, 9, 16, label, colour.darker(130));
}

void DrawTone(IconCanvas& c, QColor colour)
{
    DrawWaveFrame(c, colour);
    QPolygonF points;
    // Twenty-five points from x 2 to 14 in half-unit steps. The angle grows by pi/4 a step, giving
    // eight steps a period and three periods in all. With centre 8 and amplitude 3.5, y stays
    // between 4.5 and 11.5; for example i = 2 gives sin(pi/2) = 1 and y = 4.5.
    for (int i = 0; i <= 24; ++i) {
        const double x = 2 + i * 0.5;
        points << QPointF(x, 8 - 3.5 * std::sin(i * 3.14159265 / 4));
    }
    c.Polyline(points, colour, 1.3);
}

void DrawPulses(IconCanvas& c, QColor colour)
{
    DrawWaveFrame(c, colour);
    // Three high pulses of 1.5, 1 and 3 units in width between y 11 and y 4, so the sequence reads
    // as irregular rather than a steady tone.
    c.Polyline(QPolygonF({{2, 11}, {3, 11}, {3, 4}, {4.5, 4}, {4.5, 11}, {7.5, 11}, {7.5, 4}, {8.5, 4}, {8.5, 11},
                          {10, 11}, {10, 4}, {13, 4}, {13, 11}, {14, 11}}),
               colour, 1.2);
}

// A page with its top-right corner cut away. The grey fold triangle is drawn after the page so it
// lies on top of the cut corner.
void DrawDocumentPage(IconCanvas& c, QColor outline)
{
    c.Polygon(QPolygonF({{2.5, 0.5}, {10, 0.5}, {13.5, 4}, {13.5, 15.5}, {2.5, 15.5}}), kWhite, outline);
    c.Polygon(QPolygonF({{10, 0.5}, {10, 4}, {13.5, 4}}), QColor(220, 220, 220), outline);
}

// Without a label: five text lines from y 5 to 13, with the last one shortened to 5 units. With a
// label: two lines at the top, then the label centred at y 8 in the full colour.
void DrawDocument(IconCanvas& c, QColor colour, const QString& label)
{
    DrawDocumentPage(c, QColor(110, 110, 110));
    const QColor line = Tint(colour, 45);
    if (label.isEmpty()) {
        for (double y : {5.0, 7.0, 9.0, 11.0, 13.0}) c.Fill(4, y, y == 13.0 ? 5 : 8, 1, line);
    } else {
        c.Fill(4, 3, 5, 1, line);
        c.Fill(4, 5, 8, 1, line);
        c.TextCentred(2, 8, 12, label, colour);
    }
}

// Each row is a red line-number stub beside a code bar. There are three rows without a label, or
// two rows pushed up to make room for a label below them.
void DrawListing(IconCanvas& c, QColor colour, const QString& label)
{
    DrawDocumentPage(c, QColor(110, 110, 110));
    const QColor number(200, 40, 40);
    const QColor line = Tint(colour, 35);
    const std::vector<double> rows = label.isEmpty() ? std::vector<double>{5, 8, 11} : std::vector<double>{3, 5.5};
    for (double y : rows) {
        c.Fill(4, y, 2, 1.5, number);
        c.Fill(7, y, 5, 1.5, line);
    }
    if (!label.isEmpty()) c.TextCentred(2, 9, 12, label, colour);
}

// A white sheet whose top 7 units are a coloured header holding the label. Below it, one
// horizontal rule at y 11 and one vertical rule at x 6 split the rest into cells.
void DrawTable(IconCanvas& c, QColor colour, const QString& label)
{
    c.Fill(1, 1, 14, 14, kWhite);
    c.Frame(1, 1, 14, 14, colour.darker(130));
    c.Fill(2, 2, 12, 7, colour);
    c.TextCentred(2, 3, 12, label, kWhite);
    const QColor grid = Tint(colour, 50);
    c.Fill(2, 11, 12, 1, grid);
    c.Fill(6, 9, 1, 5, grid);
}

// The whole 16-unit square is filled with an 88 percent tint before the glyph's set pixels are
// painted over it.
void DrawGlyph(IconCanvas& c, QColor colour)
{
    // A user-defined character: a small invader, two units a pixel.
    static const unsigned char rows[8] = {0x18, 0x3C, 0x7E, 0xDB, 0xFF, 0x24, 0x5A, 0xA5};
    c.Fill(0, 0, 16, 16, Tint(colour, 88));
    // The mask 0x80 >> x reads bit 7 as the leftmost column, so x = 0 tests 0x80 and x = 7 tests
    // 0x01. Each set bit fills a 2 by 2 unit square, so the 8 by 8 glyph covers the full icon.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (rows[y] & (0x80 >> x)) c.Fill(x * 2, y * 2, 2, 2, colour);
}

// A 2 by 2 checker: the top-left cell in full colour, the two off-diagonal cells pale, and the
// bottom-right cell darker. A darker frame is drawn around all four.
void DrawGrid(IconCanvas& c, QColor colour, const QString& label)
{
    const QColor cells[4] = {colour, Tint(colour, 55), Tint(colour, 55), colour.darker(130)};
    c.Fill(1, 1, 7, 7, cells[0]);
    c.Fill(8, 1, 7, 7, cells[1]);
    c.Fill(1, 8, 7, 7, cells[2]);
    c.Fill(8, 8, 7, 7, cells[3]);
    c.Frame(0, 0, 16, 16, colour.darker(160));
    if (label.isEmpty()) {
        // A character in two of the cells.
        c.Text(3, 2, "A", kWhite);
        c.Text(10, 9, "B", kWhite);
    } else {
        // The label is centred on x 8 by half its measured width, so a label 6 units wide starts
        // at x 5. The dark halo keeps the white text readable over both the pale and the dark
        // cells.
        c.TextWithHalo(8 - IconCanvas::TextWidth(label) / 2.0, 5.5, label, kWhite, colour.darker(170));
    }
}

// Sky, then a sun and a hill, then the frame drawn last so it lies over their edges.
void DrawPicture(IconCanvas& c, QColor sky)
{
    c.Fill(0, 2, 16, 12, sky);
    c.Ellipse(10, 4, 3.5, 3.5, QColor(250, 210, 40), QColor());
    c.Polygon(QPolygonF({{1, 13}, {5.5, 6.5}, {9, 11}, {11, 9}, {15, 13}}), QColor(40, 140, 60), QColor());
    c.Frame(0, 2, 16, 12, QColor(60, 60, 60));
}

// Sixteen 3 by 3 swatches on a 3.5-unit pitch, four to a row. Swatch i sits at column i % 4 and
// row i / 4, so i = 6 lands at (8, 4.5), and the last swatch ends at 14.5.
void DrawPalette(IconCanvas& c, QColor background)
{
    static const QRgb colours[16] = {0x0000C0, 0xD00000, 0xD000C0, 0x00C000, 0x00C0C0, 0xC8C800, 0xC8C8C8, 0x000000,
                                     0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF, 0x808080};
    c.Fill(0, 0, 16, 16, background);
    for (int i = 0; i < 16; ++i) c.Fill(1 + (i % 4) * 3.5, 1 + (i / 4) * 3.5, 3, 3, QColor(colours[i]));
}

// A cube seen from above. The top face is the lightest tint, the left face the base colour and the
// right face darker, with all three sharing one outline colour. A line is drawn across the top
// face.
void DrawBox(IconCanvas& c, QColor colour)
{
    c.Polygon(QPolygonF({{1, 5}, {8, 2}, {15, 5}, {8, 8}}), Tint(colour, 35), colour.darker(150));
    c.Polygon(QPolygonF({{1, 5}, {8, 8}, {8, 15}, {1, 12}}), colour, colour.darker(150));
    c.Polygon(QPolygonF({{8, 8}, {15, 5}, {15, 12}, {8, 15}}), colour.darker(120), colour.darker(150));
    c.Line(4.5, 3.5, 11.5, 6.5, colour.darker(170), 1.2);
}

// A brown pole with a foot, and a triangular pennant in the row's colour.
void DrawFlag(IconCanvas& c, QColor colour)
{
    c.Fill(3, 1, 1.5, 14, QColor(90, 70, 50));
    c.Polygon(QPolygonF({{4.5, 1.5}, {14, 4.5}, {4.5, 8}}), colour, colour.darker(140));
    c.Fill(1, 14, 6, 1.5, QColor(90, 70, 50));
}

void DrawPause(IconCanvas& c, QColor colour)
{
    DrawWaveFrame(c, colour);
    c.Fill(4.5, 4, 2.5, 8, colour);
    c.Fill(9, 4, 2.5, 8, colour);
}

// Among the Stop kinds, only the one labelled "48" puts text inside the square.
void DrawStop(IconCanvas& c, QColor colour, const QString& label)
{
    DrawWaveFrame(c, colour);
    c.Fill(3.5, 3.5, 9, 9, colour);
    if (!label.isEmpty()) c.TextCentred(3.5, 5.5, 9, label, kWhite);
}

// For an open group the bracket stands at x 4 with its tips pointing right and the lines sit to
// its right, from x 7. For a closing group the bracket moves to x 12, its tips point left and the
// lines start at x 3.
void DrawGroup(IconCanvas& c, QColor colour, bool open)
{
    DrawWaveFrame(c, colour);
    const double bx = open ? 4 : 12;
    const double tip = open ? 2 : -2;
    c.Polyline(QPolygonF({{bx + tip, 3}, {bx, 3}, {bx, 13}, {bx + tip, 13}}), colour.darker(120), 1.6);
    const double lx = open ? 7 : 3;
    for (double y : {5.0, 8.0, 11.0}) c.Fill(lx, y - 0.5, 6, 1.2, colour);
}

// A rounded speech balloon with a tail at the lower left and three dots. The tail's two outer
// edges are drawn as separate lines so the side joining the balloon stays open.
void DrawBubble(IconCanvas& c, QColor colour)
{
    c.RoundedBox(0, 1, 16, 11, 3, Tint(colour, 80), colour);
    c.Polygon(QPolygonF({{3.5, 11.5}, {7.5, 11.5}, {3, 15}}), Tint(colour, 80), QColor());
    c.Line(3.5, 11.6, 3, 15, colour, 1);
    c.Line(3, 15, 7.5, 11.6, colour, 1);
    for (double x : {4.0, 7.5, 11.0}) c.Fill(x, 6, 1.5, 1.5, colour);
}

// A cassette shell with a white window and a darker ramp at the bottom. A label takes the place of
// the two reels.
void DrawCassette(IconCanvas& c, QColor colour, const QString& label)
{
    c.RoundedBox(0, 2, 16, 12, 1.5, colour, colour.darker(150));
    c.Fill(2, 3.5, 12, 6, kWhite);
    if (label.isEmpty()) {
        c.Ellipse(3.5, 4.5, 3.5, 3.5, QColor(), kInk);
        c.Ellipse(9, 4.5, 3.5, 3.5, QColor(), kInk);
    } else {
        c.TextCentred(2, 4, 12, label, colour.darker(120));
    }
    c.Polygon(QPolygonF({{4, 14}, {5, 11}, {11, 11}, {12, 14}}), colour.darker(140), QColor());
}

// A disk body with a grey shutter and a dark slot at the top, and a white label area in the lower
// half.
void DrawFloppy(IconCanvas& c, QColor colour, const QString& label)
{
    c.RoundedBox(1, 1, 14, 14, 1, colour, colour.darker(150));
    c.Fill(4, 1, 8, 5, QColor(200, 200, 205));
    c.Fill(9, 2, 2, 3, QColor(70, 70, 80));
    c.Fill(2.5, 7.5, 11, 7, kWhite);
    c.TextCentred(2.5, 8.5, 11, label, colour.darker(120));
}

// Only an outline. The colour comes from the table: grey for noblock, black for kinds the table
// leaves unset.
void DrawEmpty(IconCanvas& c, QColor colour)
{
    c.Frame(2, 2, 12, 12, colour);
}

}  // namespace

// Kinds that IsBlockKind rejects use entry 0 instead of indexing past the table. The lambda
// captures the local colour and label by reference, so the canvas has to run it before
// DrawBlockIcon returns.
QImage DrawBlockIcon(int kind, int pixels)
{
    const IconDef& def = Table()[IsBlockKind(kind) ? kind : 0];
    const QColor colour(def.colour);
    const QString label = QString::fromStdString(def.label);
    return IconCanvas::Draw(pixels, [&](IconCanvas& c) {
        // Each Shape value has exactly one case here; drawers that ignore labels are simply not
        // passed one.
        switch (def.shape) {
        case Shape::Empty: DrawEmpty(c, colour); break;
        case Shape::Card: DrawCard(c, colour, label); break;
        case Shape::Data: DrawData(c, colour, label); break;
        case Shape::Chip: DrawChip(c, colour, label); break;
        case Shape::Tag: DrawTag(c, colour, label); break;
        case Shape::Screen: DrawScreen(c, colour, label); break;
        case Shape::Wave: DrawWave(c, colour, label); break;
        case Shape::Tone: DrawTone(c, colour); break;
        case Shape::Pulses: DrawPulses(c, colour); break;
        case Shape::Document: DrawDocument(c, colour, label); break;
        case Shape::Listing: DrawListing(c, colour, label); break;
        case Shape::Table: DrawTable(c, colour, label); break;
        case Shape::Glyph: DrawGlyph(c, colour); break;
        case Shape::Grid: DrawGrid(c, colour, label); break;
        case Shape::Picture: DrawPicture(c, colour); break;
        case Shape::Palette: DrawPalette(c, colour); break;
        case Shape::Box: DrawBox(c, colour); break;
        case Shape::Flag: DrawFlag(c, colour); break;
        case Shape::Pause: DrawPause(c, colour); break;
        case Shape::Stop: DrawStop(c, colour, label); break;
        case Shape::GroupOpen: DrawGroup(c, colour, true); break;
        case Shape::GroupClose: DrawGroup(c, colour, false); break;
        case Shape::Bubble: DrawBubble(c, colour); break;
        case Shape::Cassette: DrawCassette(c, colour, label); break;
        case Shape::Floppy: DrawFloppy(c, colour, label); break;
        }
    });
}

// The cache holds one icon per kind for the life of the program, and the reference returned stays
// valid for as long. An icon with no pixmaps reports isNull, which marks a slot not yet drawn.
// Holding three sizes lets Qt pick the closest one for each view.
const QIcon& BlockIcon(int kind)
{
    static std::array<QIcon, kBlockKindCount> icons;
    // Uses the same fallback as DrawBlockIcon, so every rejected kind shares slot 0 and its single
    // set of renderings.
    const int k = IsBlockKind(kind) ? kind : 0;
    if (icons[k].isNull())
        for (int size : {16, 24, 32}) icons[k].addPixmap(QPixmap::fromImage(DrawBlockIcon(k, size)));
    return icons[k];
}

}  // namespace lumenprobe::ui
