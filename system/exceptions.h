// The error kinds of the program. Every failure travels as one of these, carrying the message that
// the user finally sees; nothing below the user-interface boundary prints or shows anything.
#pragma once

#include <exception>
#include <string>

namespace tersanova {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A file could not be opened for reading.
class EFOpenError : public Exception {
public:
    explicit EFOpenError(const std::string& path) : Exception("Cannot open file " + path) {}
};

// A file could not be opened for writing.
class EFCreateError : public Exception {
public:
    explicit EFCreateError(const std::string& path) : Exception("Cannot create file " + path) {}
};

// Fewer bytes reached the file than were to be written.
class EWriteError : public Exception {
public:
    EWriteError() : Exception("Stream write error") {}
};

// An operation that the object cannot do in its state (the text holder refusing a text).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
    static EInvalidOperation MemoCapacity() { return EInvalidOperation("Text exceeds memo capacity"); }
    static EInvalidOperation NulBytes(const std::string& path) {
        return EInvalidOperation("File " + path + " contains NUL bytes");
    }
};

class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
};

}  // namespace tersanova
