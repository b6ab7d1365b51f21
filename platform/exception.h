#pragma once

#include <exception>
#include <string>
#include <utility>

// Root of the exceptions that the program raises itself: every one carries
// the message text that a user or a log line would see.
class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// A value could not be converted: an invalid date, time or number text.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};
