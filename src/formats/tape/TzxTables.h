// The fixed texts of TZX tapes: status messages, archive info field names and
// the hardware type table.
#pragma once

#include <string>

namespace lumenprobe {

// Status codes of the TZX reader. The message table also holds the texts of
// the TZX writer's codes, which reading never produces.
enum TzxStatus : int {
    kTzxOk = 0,
    kTzxReadError = 1,
    kTzxUnexpectedEnd = 2,
    kTzxNoData = 3,
    kTzxCswError = 13,
    kTzxCswCompression = 14,
    kTzxBadSignalLevel = 18,
    kTzxBadSignature = 25,
    kTzxBadPictureType = 38,
    kTzxUnknownBlock = 40,
};
std::string TzxStatusMessage(int status);

// "Title", "Publisher", ... by the archive info id; others as "(1F)".
std::string TzxArchiveIdName(int id);

// The type and device names of a hardware info entry. The hardware list
// grew with format 1.20 (a sixteenth type and longer device lists), so a
// tape older than that is read with the lists it was written against.
struct TzxHardwareNames {
    std::string type;
    std::string device;
};
TzxHardwareNames TzxHardwareName(int type, int id, bool below120);

// "runs & uses" and the like by the usage byte; other values give "".
std::string TzxHardwareUsage(int usage);

}  // namespace lumenprobe
