/// @file message.cpp
/// @brief Display of messages and the standard-output printer.
#include "data/message.h"

#include <cstdio>
#include <mutex>

#include "data/internal_error.h"

namespace zevrik {

std::string_view message_type_word(MessageType type) {
  switch (type) {
    case MessageType::Error: return "error";
    case MessageType::Warning: return "warning";
    case MessageType::Info: return "info";
    case MessageType::Log: return "log";
  }
  internal_error("unknown message type");
}

Message Message::file_error(std::string_view message, std::string_view path) {
  std::string text(message);
  text += " (In file ";
  text += path;
  text += ')';
  return Message{std::move(text), MessageType::Error};
}

std::string Message::to_string() const {
  std::string out(message_type_word(message_type));
  out += ": ";
  out += message;
  return out;
}

void MessagePrinter::push(Message message) {
  static std::mutex mutex;
  std::string line = message.to_string();
  line += '\n';
  // One write per line under a lock, so lines of different threads never interleave.
  std::lock_guard<std::mutex> guard(mutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace zevrik
