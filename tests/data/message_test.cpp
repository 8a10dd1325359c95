/// @file message_test.cpp
/// @brief Messages and the standard-output printer.
#include "data/message.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zevrik {
namespace {

// Checks that a message's text is its type word, a colon and the message, and that the printer
// writes each pushed message as one line. The first two tests look at the string alone. The last
// one captures standard output, first for a single push and then for eight threads sharing one
// printer, and compares the lines that came out with those that went in.
TEST(Message, DisplayWithTypeWord) {
  EXPECT_EQ(Message::error("x").to_string(), "error: x");
  EXPECT_EQ(Message::warning("Re-defined library foo").to_string(), "warning: Re-defined library foo");
  EXPECT_EQ(Message::info("y").to_string(), "info: y");
  EXPECT_EQ(Message::log("z").to_string(), "log: z");
  EXPECT_EQ(fmt::format("{}", Message::log("z")), "log: z");
}

TEST(Message, FileError) {
  const Message m = Message::file_error("X", "C:\\x.vhd");
  EXPECT_EQ(m.message_type, MessageType::Error);
  EXPECT_EQ(m.to_string(), "error: X (In file C:\\x.vhd)");
}

TEST(MessagePrinter, WritesWholeLinesFromManyThreads) {
  MessagePrinter printer;
  testing::internal::CaptureStdout();
  printer.push(Message::file_error("X", "C:\\x.vhd"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: X (In file C:\\x.vhd)\n");

  constexpr int kThreads = 8;
  constexpr int kPerThread = 200;
  testing::internal::CaptureStdout();
  {
    // The threads join when this vector leaves its scope, so each push has returned before the
    // captured output is read.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&printer, t] {
        for (int i = 0; i < kPerThread; ++i) {
          printer.push(Message::info("thread " + std::to_string(t) + " message " + std::to_string(i) +
                                     std::string(40, 'x')));
        }
      });
    }
  }
  std::istringstream out(testing::internal::GetCapturedStdout());
  // Order between threads is open, hence a set. The 8 * 200 = 1600 messages differ in thread or
  // index, so a torn line would leave an expected one missing below.
  std::set<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.insert(line);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kPerThread));
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kPerThread; ++i) {
      EXPECT_TRUE(lines.count("info: thread " + std::to_string(t) + " message " + std::to_string(i) +
                              std::string(40, 'x')));
    }
  }
}

}  // namespace
}  // namespace zevrik
