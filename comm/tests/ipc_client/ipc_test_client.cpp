// A remote-control client for the tests: a separate process that talks to the program's
// server over the real queues, as a test station would.
//
//   ipc_test_client <requests> <answers> [options] <message>...
//
// A message is CMD:HEX (the data bytes in hexadecimal), optionally CMD:HEX:N to put N in
// the length field instead of the true length, or CMD:HEX:N:S to send only S bytes in all.
// For each message one line is printed: "<command> <length> <hex data>", or "none" when no
// answer came within the wait. Options:
//   --wait MS      how long to wait for each answer (default 3000)
//   --random N     first sends N random messages of random sizes without waiting long
//   --seed S       seed of the random messages (default 1)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/message_queue.h"

namespace {

constexpr std::size_t kMessageBytes = 4008;

std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

void PutLe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetLe32(const std::uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == separator)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <requests> <answers> [--wait MS] [--random N] message...\n",
                 argv[0]);
    return 2;
  }
  platform::MessageQueue requests(argv[1]);
  platform::MessageQueue answers(argv[2]);
  if (!requests.Open() || !answers.Open()) {
    std::printf("no queue\n");
    return 3;
  }
  int waitMs = 3000;
  int randomCount = 0;
  unsigned seed = 1;
  std::vector<std::string> messages;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--wait" && i + 1 < argc)
      waitMs = std::atoi(argv[++i]);
    else if (arg == "--random" && i + 1 < argc)
      randomCount = std::atoi(argv[++i]);
    else if (arg == "--seed" && i + 1 < argc)
      seed = static_cast<unsigned>(std::atoi(argv[++i]));
    else
      messages.push_back(arg);
  }

  std::vector<std::uint8_t> answer(kMessageBytes);
  std::mt19937 random(seed);
  for (int i = 0; i < randomCount; ++i) {
    std::vector<std::uint8_t> message(random() % (kMessageBytes + 1));
    for (auto& byte : message) byte = static_cast<std::uint8_t>(random());
    // Mostly commands the server knows (not the pass-through, which waits for the
    // instrument), with lengths that lie.
    static constexpr std::uint32_t kKnown[] = {0, 2, 3, 4, 5, 6, 7, 9, 10, 11, 50, 100};
    if (message.size() >= 4 && random() % 2)
      PutLe32(message, 0, kKnown[random() % std::size(kKnown)]);
    if (!requests.Send(message.data(), message.size(), 1000)) continue;
    answers.Receive(answer.data(), answer.size(), 2);  // take what comes; drop it
  }
  // Let answers to the random messages drain before the real ones.
  while (randomCount > 0 && answers.Receive(answer.data(), answer.size(), 1200) != 0) {
  }

  for (const std::string& text : messages) {
    const std::vector<std::string> parts = Split(text, ':');
    const auto command = static_cast<std::uint32_t>(std::stoul(parts[0]));
    const std::vector<std::uint8_t> data = FromHex(parts.size() > 1 ? parts[1] : "");
    std::vector<std::uint8_t> message(8 + data.size());
    PutLe32(message, 0, command);
    PutLe32(message, 4,
            parts.size() > 2 ? static_cast<std::uint32_t>(std::stoul(parts[2]))
                             : static_cast<std::uint32_t>(data.size()));
    std::copy(data.begin(), data.end(), message.begin() + 8);
    if (parts.size() > 3) message.resize(std::stoul(parts[3]));
    if (!requests.Send(message.data(), message.size(), 2000)) {
      std::printf("unsent\n");
      continue;
    }
    const std::size_t got = answers.Receive(answer.data(), answer.size(), waitMs);
    if (got < 8) {
      std::printf("none\n");
      continue;
    }
    const std::uint32_t length = GetLe32(answer.data() + 4);
    std::printf("%u %u ", GetLe32(answer.data()), length);
    for (std::size_t j = 8; j < got; ++j) std::printf("%02X", answer[j]);
    std::printf("\n");
  }
  std::fflush(stdout);
  return 0;
}
