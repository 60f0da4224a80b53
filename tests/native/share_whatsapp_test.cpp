// The WhatsApp share command: it always declines, from a worker, and reads its arguments
// like every command (the path may be missing or null).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/dispatch.hpp"

namespace scriptor {
namespace {

using nlohmann::json;
using testing::dispatch;

TEST(ShareWhatsapp, DeclinesWithUnavailableOrNamesTheBadArgument) {
  struct Case {
    json args;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {{{"text", "Ciao"}}, "unavailable"},
           {{{"text", ""}, {"path", nullptr}}, "unavailable"},
           {{{"text", "Ciao"}, {"path", "/home/studente/Scaricati/Tesi.docx"}}, "unavailable"},
           {{{"path", "/tmp/x"}}, "command share_whatsapp missing required key text"},
           {{{"text", "Ciao"}, {"path", 3}},
            "invalid args `path` for command `share_whatsapp`: invalid type: integer `3`, expected a string"},
       }) {
    auto answer = dispatch("share_whatsapp", c.args).resolver->wait_for_answer();
    ASSERT_TRUE(answer) << c.args.dump();
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->error, c.error) << c.args.dump();
    if (c.error == "unavailable") EXPECT_NE(answer->thread, std::this_thread::get_id());
  }
}

}  // namespace
}  // namespace scriptor
