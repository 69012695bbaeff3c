// The error kinds of the program. Every failure travels as one of these, carrying the message that
// the user finally sees; nothing below the user-interface boundary prints or shows anything.
#pragma once

#include <cstring>
#include <exception>
#include <string>
#include <utility>

namespace tersanova {

class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    // Why the system refused, when it said ("No such file or directory"); empty otherwise. Not part
    // of the message: the window program shows the message alone, the command line adds this.
    const std::string& Reason() const noexcept { return reason_; }

    // The file the error is about, when one is known: the one being written for a store.
    const std::string& Subject() const noexcept { return subject_; }

  protected:
    Exception(std::string message, std::string reason, std::string subject = {})
        : message_(std::move(message)), reason_(std::move(reason)), subject_(std::move(subject)) {}

  private:
    std::string message_;
    std::string reason_;
    std::string subject_;
};

// The system's description of an errno value, as strerror gives it in English.
inline std::string SystemReason(int error_number) {
    if (error_number == 0) return {};
    char buffer[128];
    return ::strerror_r(error_number, buffer, sizeof buffer);
}

// A file could not be opened for reading.
class EFOpenError : public Exception {
  public:
    explicit EFOpenError(const std::string& path, int error_number = 0)
        : EFOpenError(path, SystemReason(error_number)) {}
    EFOpenError(const std::string& path, std::string reason)
        : Exception("Cannot open file " + path, std::move(reason), path) {}
};

// A file could not be opened for writing.
class EFCreateError : public Exception {
  public:
    explicit EFCreateError(const std::string& path, int error_number = 0)
        : EFCreateError(path, SystemReason(error_number)) {}
    EFCreateError(const std::string& path, std::string reason)
        : Exception("Cannot create file " + path, std::move(reason), path) {}
};

// Fewer bytes reached the file than were to be written, or they could not be made to stay there.
// The message is the same whatever the file; the file written, when known, is the Subject.
class EWriteError : public Exception {
  public:
    explicit EWriteError(int error_number = 0) : EWriteError(SystemReason(error_number)) {}
    explicit EWriteError(std::string reason) : Exception("Stream write error", std::move(reason)) {}
    EWriteError(const std::string& path, int error_number)
        : EWriteError(path, SystemReason(error_number)) {}
    EWriteError(const std::string& path, std::string reason)
        : Exception("Stream write error", std::move(reason), path) {}
};

// An operation that the object cannot do in its state (the text holder refusing a text).
class EInvalidOperation : public Exception {
  public:
    using Exception::Exception;
    static EInvalidOperation NulBytes(const std::string& path) {
        return EInvalidOperation("File " + path + " contains NUL bytes");
    }
};

// A text longer than the text holder takes once its line breaks are CR LF. The message is the
// window program's; the command line says it in words of its own (cli/report.h).
class ETextTooLarge : public EInvalidOperation {
  public:
    ETextTooLarge() : EInvalidOperation("Text exceeds memo capacity") {}
};

class EOutOfMemory : public Exception {
  public:
    EOutOfMemory() : Exception("Out of memory") {}
};

}  // namespace tersanova
