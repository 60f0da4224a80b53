#pragma once
// The loopback fake of Telegram's data centres (tests/fakes/telegram), run by Node for one
// test: its table of data centres and its fresh RSA key, and a line of commands to it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio.hpp>
#include <cstdio>
#include <future>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "telegram/connection.hpp"
#include "telegram/crypto.hpp"

namespace scriptor::telegram::testing {

class FakeTelegram {
 public:
  explicit FakeTelegram(int dcs = 2) {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe");
    const std::string script = std::string(SCRIPTOR_SOURCE_DIR) + "/tests/fakes/telegram/server.mjs";
    const std::string count = std::to_string(dcs);
    // The build's native AES-IGE for the fake, named through env(1) so the child only execs.
    std::vector<const char*> command = {"node", script.c_str(), "--dcs", count.c_str(), nullptr};
#ifdef TELEGRAM_FAKE_IGE_ADDON
    command.insert(command.begin(), {"env", "TELEGRAM_FAKE_IGE_ADDON=" TELEGRAM_FAKE_IGE_ADDON});
#endif
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      close(to_child[1]);
      close(from_child[0]);
      execvp(command[0], const_cast<char* const*>(command.data()));
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    input_ = fdopen(to_child[1], "w");
    output_ = fdopen(from_child[0], "r");
    table_ = nlohmann::json::parse(read_line());
  }
  ~FakeTelegram() {
    fclose(input_);
    fclose(output_);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  FakeTelegram(const FakeTelegram&) = delete;
  FakeTelegram& operator=(const FakeTelegram&) = delete;

  const nlohmann::json& table() const { return table_; }

  std::vector<crypto::RsaKey> keys() const {
    std::vector<crypto::RsaKey> keys;
    for (const auto& pem : table_["rsaPublicKeys"]) keys.push_back(*crypto::rsa_key_from_pem(pem.get<std::string>()));
    return keys;
  }

  DcEndpoint dc(int id) const {
    for (const auto& dc : table_["dcs"])
      if (dc["id"] == id) {
        const auto text = dc["ipv4"].get<std::string>();
        const auto colon = text.rfind(':');
        return {id, {asio::ip::make_address(text.substr(0, colon)),
                     static_cast<unsigned short>(std::stoi(text.substr(colon + 1)))}};
      }
    throw std::runtime_error("no such data centre");
  }

  void inject(const std::string& name) { command({{"inject", name}}); }
  nlohmann::json log() { return command({{"log", true}}); }
  // The set-ups of Saved Messages: {"saved": {"count": N}} or {"document": {"size": N}}.
  nlohmann::json set_up(const nlohmann::json& line) { return command(line); }

 private:
  nlohmann::json command(const nlohmann::json& line) {
    std::fputs((line.dump() + "\n").c_str(), input_);
    std::fflush(input_);
    return nlohmann::json::parse(read_line());
  }

  std::string read_line() {
    std::string line;
    for (int c; (c = std::fgetc(output_)) != EOF && c != '\n';) line.push_back(static_cast<char>(c));
    return line;
  }

  pid_t pid_ = -1;
  FILE* input_ = nullptr;
  FILE* output_ = nullptr;
  nlohmann::json table_;
};

// Runs one coroutine to its end on a loop of its own and hands back its result or throw.
template <class T>
T run_on_loop(std::function<asio::awaitable<T>()> body) {
  asio::io_context loop;
  auto future = asio::co_spawn(loop, body(), asio::use_future);
  loop.run();
  return future.get();
}

}  // namespace scriptor::telegram::testing
