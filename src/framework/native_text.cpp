/*
 * Looks up the shell's own texts in a fixed table keyed by the Italian wording. The one-argument
 * native_text asks GLib for the desktop's preferences, lets native_language reduce them to one
 * two-letter code, and passes that to the two-argument form. The order of native_languages ties
 * everything together: a language's position there, less one, is its column in each table entry.
 */
#include "framework/native_text.hpp"

#include <glib.h>

#include <algorithm>
#include <array>

namespace scriptor::framework {
namespace {

// Has to stay one less than the size of native_languages(), now 8 - 1 = 7.
constexpr size_t kTranslated = 7;  // every language but Italian

struct Entry {
  std::string_view italian;
  std::array<std::string_view, kTranslated> translations;  // in native_languages() order after Italian
};

// Keys are compared byte for byte, so changing an Italian wording at a call site means changing it
// here too. An entry with too few translations still compiles, and the missing ones come out as
// empty texts.
constexpr Entry kTexts[] = {
    {"Scriptor non risponde",
     {"Scriptor is not responding", "Scriptor reagiert nicht", "Scriptor no responde", "Scriptor 没有响应",
      "Scriptor が応答しません", "Scriptor не отвечает", "Scriptor لا يستجيب"}},
    {"La finestra non risponde. Vuoi chiudere Scriptor senza salvare? Le modifiche fino a pochi secondi fa sono "
     "nella copia di sicurezza automatica.",
     {"The window is not responding. Do you want to close Scriptor without saving? Your changes up to a few "
      "seconds ago are in the automatic backup copy.",
      "Das Fenster reagiert nicht. Möchtest du Scriptor schließen, ohne zu speichern? Die Änderungen bis vor "
      "wenigen Sekunden sind in der automatischen Sicherungskopie.",
      "La ventana no responde. ¿Quieres cerrar Scriptor sin guardar? Los cambios hasta hace unos segundos "
      "están en la copia de seguridad automática.",
      "窗口没有响应。要不保存就关闭 Scriptor 吗？几秒钟前为止的修改都在自动备份副本中。",
      "ウィンドウが応答しません。保存せずに Scriptor を閉じますか？数秒前までの変更は自動バックアップに残っています。",
      "Окно не отвечает. Закрыть Scriptor без сохранения? Изменения, сделанные до последних нескольких секунд, "
      "есть в автоматической резервной копии.",
      "النافذة لا تستجيب. هل تريد إغلاق Scriptor دون حفظ؟ التعديلات حتى ما قبل بضع ثوانٍ موجودة في النسخة "
      "الاحتياطية التلقائية."}},
    {"Chiudi senza salvare",
     {"Close without saving", "Ohne Speichern schließen", "Cerrar sin guardar", "不保存并关闭", "保存せずに閉じる",
      "Закрыть без сохранения", "إغلاق دون حفظ"}},
    {"Aspetta", {"Wait", "Warten", "Esperar", "等待", "待つ", "Подождать", "انتظر"}},
};

}  // namespace

const std::vector<std::string_view>& native_languages() {
  static const std::vector<std::string_view> languages{"it", "en", "de", "es", "zh", "ja", "ru", "ar"};
  return languages;
}

std::string_view native_language(const char* const* preferences) {
  const auto& languages = native_languages();
  for (; preferences && *preferences; ++preferences) {
    const std::string_view name(*preferences);
    // These name no language, so the next preference decides. The first other name settles the
    // matter: `C`, `de_DE` gives `de`, but `fr_FR`, `en` gives Italian, without a look at `en`.
    if (name == "C" || name == "POSIX") continue;
    const auto found = std::find(languages.begin(), languages.end(), name.substr(0, 2));
    return found == languages.end() ? languages.front() : *found;
  }
  return languages.front();
}

std::string native_text(std::string_view italian, std::string_view language) {
  const auto& languages = native_languages();
  // Italian is 0 and an unknown language is 8, the list's size; both take the key below. `de` is 2
  // and reads translations[1].
  const auto index = std::find(languages.begin(), languages.end(), language) - languages.begin();
  for (const Entry& entry : kTexts)
    if (entry.italian == italian)
      return std::string(index > 0 && index < static_cast<long>(languages.size()) ? entry.translations[index - 1]
                                                                                  : entry.italian);
  return std::string(italian);
}

std::string native_text(std::string_view italian) {
  return native_text(italian, native_language(g_get_language_names()));
}

}  // namespace scriptor::framework
