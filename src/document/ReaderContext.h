// What a reader is given: the document, the file's bytes and how to talk to
// the user (progress, messages, questions).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "document/ByteReader.h"
#include "document/Settings.h"
#include "document/SpectrumFile.h"

namespace lumenprobe {

// Where a reader reports its progress (a progress bar in the window).
struct ProgressSink {
    std::function<void(std::int64_t)> setMaximum;
    std::function<void(std::int64_t)> setPosition;
    void Maximum(std::int64_t v) const
    {
        if (setMaximum) setMaximum(v);
    }
    void Position(std::int64_t v) const
    {
        if (setPosition) setPosition(v);
    }
};

// Shows a reader's message to the user (a message box in the window, standard
// error in the command-line tool).
using MessageSink = std::function<void(const std::string&)>;

// Asks the user a question with the buttons Yes, No and Cancel.
enum class Answer { Yes, No, Cancel };
using QuestionSink = std::function<Answer(const std::string&)>;

// How a load talks to the user.
struct LoadFeedback {
    ProgressSink progress;
    bool showMessages = false;  // readers show their messages (and ask) only when set
    MessageSink showMessage;
    QuestionSink ask;

    // Shows the message when messages are asked for.
    void Show(const std::string& message) const
    {
        if (showMessages && showMessage) showMessage(message);
    }
};

// Everything a reader is given.
struct ReaderContext {
    TSpectrumFile& doc;
    ByteReader stream;           // the whole file, positioned at its start
    std::string crcText;         // whole-file CRC-32, or empty
    std::int64_t fileSize = 0;
    std::string fileName;        // as given to the load (may hold a folder)
    int fileTypeId = 0;          // after the content and size rules
    const Settings& settings;
    const LoadFeedback& feedback;
    ProgressSink progress;

    bool showMessages() const { return feedback.showMessages; }
    // Shows the message when messages are asked for.
    void Report(const std::string& message) const { feedback.Show(message); }
    // Asks when messages are asked for; nothing otherwise (the reader then
    // takes its silent path).
    std::optional<Answer> Ask(const std::string& question) const
    {
        if (!feedback.showMessages) return std::nullopt;
        return feedback.ask ? feedback.ask(question) : Answer::Yes;
    }
};

// A reader returns 0 on success, else its own status code.
using ReaderFunction = int (*)(ReaderContext&);

}  // namespace lumenprobe
