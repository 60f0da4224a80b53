// The settings, autosave and dictionary stores under a temporary data directory.
#include <gtest/gtest.h>

#include "lib/storage/stores.hpp"
#include "support/dispatch.hpp"
#include "support/temp_dir.hpp"

namespace scriptor::storage {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::contents_of;
using testing::dispatch;
using testing::mode_of;

class Stores : public ::testing::Test {
 protected:
  testing::ScopedUmask umask_{022};
  testing::TempDir data_;
  testing::ScopedEnv xdg_{"XDG_DATA_HOME", data_.path().string()};
  const fs::path app_dir_ = data_.path() / "app.scriptor.desktop";
};

TEST_F(Stores, FreshAutosaveReadIsNullAndCreatesTheDirectory) {
  auto answer = dispatch("autosave_read").answer();
  EXPECT_TRUE(answer.ok);
  EXPECT_TRUE(answer.value.is_null());
  EXPECT_TRUE(fs::is_directory(app_dir_));
  EXPECT_EQ(mode_of(app_dir_), 0755u);

  ASSERT_TRUE(autosave_write("{\"v\":1}"));
  EXPECT_EQ(dispatch("autosave_read").answer().value, "{\"v\":1}");
  EXPECT_EQ(contents_of(app_dir_ / "autosave.scriptor"), "{\"v\":1}");
}

TEST_F(Stores, FreshSettingsReadIsNullAndCreatesNothing) {
  auto answer = dispatch("settings_read").answer();
  EXPECT_TRUE(answer.ok);
  EXPECT_TRUE(answer.value.is_null());
  EXPECT_FALSE(fs::exists(app_dir_));
}

TEST_F(Stores, SettingsAreOwnerOnly) {
  ASSERT_TRUE(settings_write("{\"openaiKey\":\"sk-1\"}"));
  EXPECT_EQ(mode_of(app_dir_ / "settings.json"), 0600u);
  EXPECT_FALSE(fs::exists(app_dir_ / ".settings.json.tmp-scriptor"));
  EXPECT_EQ(settings_read().value(), "{\"openaiKey\":\"sk-1\"}");
}

TEST_F(Stores, ARelativeXdgDataHomeFallsBackToHome) {
  testing::TempDir home;
  testing::ScopedEnv relative{"XDG_DATA_HOME", "relative/data"};
  testing::ScopedEnv home_env{"HOME", home.path().string()};
  ASSERT_TRUE(autosave_write("x"));
  EXPECT_EQ(contents_of(home.path() / ".local/share/app.scriptor.desktop/autosave.scriptor"), "x");
  EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(Stores, DictionaryIdsAreCheckedBeforeAnyFileIsTouched) {
  for (const std::string& id : {std::string("../x"), std::string(""), std::string(65, 'a'), std::string("é"),
                                std::string("a.b"), std::string("a b"), std::string("a/b")}) {
    for (const char* command : {"dict_read", "dict_write", "dict_delete"}) {
      auto answer = dispatch(command, {{"id", id}, {"contents", "{}"}}).answer();
      EXPECT_FALSE(answer.ok) << command << " " << id;
      EXPECT_EQ(answer.error, "identificativo non valido") << command << " " << id;
    }
  }
  EXPECT_FALSE(fs::exists(app_dir_));
  EXPECT_TRUE(is_valid_dictionary_id(std::string(64, 'a')));
}

TEST_F(Stores, DictionariesAreStoredReadAndDeletedById) {
  EXPECT_TRUE(dispatch("dict_read", {{"id", "d_abc-XYZ09"}}).answer().value.is_null());
  EXPECT_TRUE(fs::is_directory(app_dir_ / "dictionaries"));  // made for reading too

  ASSERT_TRUE(dict_write("d_abc-XYZ09", "{\"words\":[\"tesi\"]}"));
  EXPECT_EQ(contents_of(app_dir_ / "dictionaries/d_abc-XYZ09.json"), "{\"words\":[\"tesi\"]}");
  EXPECT_EQ(dispatch("dict_read", {{"id", "d_abc-XYZ09"}}).answer().value, "{\"words\":[\"tesi\"]}");

  EXPECT_TRUE(dispatch("dict_delete", {{"id", "d_abc-XYZ09"}}).answer().value.is_null());
  EXPECT_FALSE(fs::exists(app_dir_ / "dictionaries/d_abc-XYZ09.json"));
  auto again = dispatch("dict_delete", {{"id", "d_abc-XYZ09"}}).answer();
  EXPECT_TRUE(again.ok);
  EXPECT_TRUE(again.value.is_null());
}

TEST_F(Stores, AStoreThatCannotBeCreatedIsAnError) {
  testing::put_file(data_.path() / "app.scriptor.desktop", "a file where the folder should be");
  EXPECT_EQ(autosave_read().error(), "File exists (os error 17)");
  EXPECT_EQ(dict_read("en").error(), "Not a directory (os error 20)");
  EXPECT_EQ(settings_read().value(), std::nullopt);
  EXPECT_EQ(settings_write("{}").error(), "File exists (os error 17)");
}

}  // namespace
}  // namespace scriptor::storage
