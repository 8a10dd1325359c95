/// @file message.h
/// @brief Messages without a source position, and the printer that writes them to standard output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace zevrik {

/// The kind of a message, shown as its word.
enum class MessageType : std::uint8_t { Error, Warning, Info, Log };

/// "error", "warning", "info" or "log".
std::string_view message_type_word(MessageType type);

/// A text without a position: configuration and project problems, progress notes.
struct Message {
  std::string message;
  MessageType message_type = MessageType::Log;

  static Message error(std::string text) { return Message{std::move(text), MessageType::Error}; }
  static Message warning(std::string text) { return Message{std::move(text), MessageType::Warning}; }
  static Message info(std::string text) { return Message{std::move(text), MessageType::Info}; }
  static Message log(std::string text) { return Message{std::move(text), MessageType::Log}; }

  /// An error "{message} (In file {path})", for a file that could not be read.
  static Message file_error(std::string_view message, std::string_view path);

  /// The display form: "{type}: {message}".
  std::string to_string() const;

  friend bool operator==(const Message&, const Message&) = default;
};

/// The receiver of messages.
class MessageHandler {
 public:
  virtual ~MessageHandler() = default;
  /// Takes one message over.
  virtual void push(Message message) = 0;
};

/// Writes each message as one whole line to standard output; safe to share between threads.
class MessagePrinter final : public MessageHandler {
 public:
  void push(Message message) override;
};

}  // namespace zevrik

/// Formats a Message in its display form.
template <>
struct fmt::formatter<zevrik::Message> : fmt::formatter<std::string_view> {
  auto format(const zevrik::Message& m, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(m.to_string(), ctx);
  }
};
