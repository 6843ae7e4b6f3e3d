// Shared body of the reader fuzz targets: load the bytes as a file of the
// given name with messages on, as the viewer would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "load/LoadSequence.h"

namespace lumenprobe::fuzz {

inline void LoadAs(const std::uint8_t* data, std::size_t size, std::string_view name, const Settings& settings = {})
{
    TSpectrumFile doc;
    LoadFeedback feedback;
    feedback.showMessages = true;
    feedback.showMessage = [](const std::string&) {};
    feedback.ask = [](const std::string&) { return Answer::Yes; };
    LoadBytes(doc, std::span<const std::uint8_t>(data, size), name, settings, feedback);
    // Touch every row the way the views do.
    for (int i = 0; i < doc.BlockCount(); ++i) {
        int kind;
        std::vector<std::string> values;
        doc.GetValues(i, kind, values);
        doc.GetAddress(i, true);
        (void)doc.GetRowText(i);
    }
}

}  // namespace lumenprobe::fuzz
