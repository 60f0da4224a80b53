// Build-time tool: turns TL schema files into C++ types, writers and readers.
//
//   tlgen OUT_DIR SCHEMA.tl...
//
// Writes OUT_DIR/telegram/tl_schema.hpp and OUT_DIR/telegram/tl_schema.cpp. Every
// combinator's id is checked against the CRC32 of its normalised line, so a line copied
// wrong fails the build instead of speaking a different protocol. A "// LAYER N" comment
// names the API layer the schema is pinned to; a line ending in "// id as published" keeps
// an id the published schema gives against the rule.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Field {
  std::string name;
  std::string type;        // "#" for a flags word
  std::string flag_word;   // the flags field this one depends on, or ""
  int flag_bit = -1;
};

struct Combinator {
  std::string name;
  std::uint32_t id = 0;
  std::vector<Field> fields;
  std::string result;
  bool function = false;
  std::set<std::string> generics;
};

struct Schema {
  std::vector<Combinator> constructors;
  std::vector<Combinator> functions;
  std::map<std::string, std::vector<const Combinator*>> types;  // in first-seen order below
  std::vector<std::string> type_order;
  int layer = 0;
};

[[noreturn]] void die(const std::string& message) {
  std::cerr << "tlgen: " << message << "\n";
  std::exit(1);
}

std::vector<std::string> split_words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// The published rule: the line without its id, braces and "true" flags, bytes read as
// string, and angle brackets as a space.
std::uint32_t line_crc(const std::string& name, const std::vector<std::string>& args, const std::string& result) {
  static const std::regex true_flag(R"(^\w+:flags\d*\.\d+\?true$)");
  std::string text = name;
  for (std::string arg : args) {
    if (std::regex_match(arg, true_flag)) continue;
    arg = replace_all(replace_all(arg, "{", ""), "}", "");
    if (arg.ends_with(":bytes")) arg = arg.substr(0, arg.size() - 5) + "string";
    if (arg.ends_with("?bytes")) arg = arg.substr(0, arg.size() - 5) + "string";
    text += " " + arg;
  }
  text += " = " + result;
  text = replace_all(replace_all(text, "<", " "), ">", "");
  return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

Combinator parse_line(const std::string& line, bool function, bool published_id, const std::string& where) {
  static const std::regex shape(R"(^([\w.]+)#([0-9a-f]{1,8})\s*(.*?)\s*=\s*([\w.<>]+)\s*;$)");
  std::smatch match;
  if (!std::regex_match(line, match, shape)) die(where + ": not a combinator line");
  Combinator combinator;
  combinator.name = match[1];
  combinator.id = static_cast<std::uint32_t>(std::stoul(match[2], nullptr, 16));
  combinator.result = match[4];
  combinator.function = function;
  const auto args = split_words(match[3]);
  static const std::regex generic(R"(^\{(\w+):Type\}$)");
  static const std::regex flagged(R"(^(\w+):(flags\d*)\.(\d+)\?(\S+)$)");
  static const std::regex plain(R"(^(\w+):(\S+)$)");
  for (const auto& arg : args) {
    std::smatch part;
    if (std::regex_match(arg, part, generic)) {
      combinator.generics.insert(part[1]);
    } else if (std::regex_match(arg, part, flagged)) {
      combinator.fields.push_back({part[1], part[4], part[2], std::stoi(part[3])});
    } else if (std::regex_match(arg, part, plain)) {
      combinator.fields.push_back({part[1], part[2], "", -1});
    } else {
      die(where + ": cannot read argument " + arg);
    }
  }
  const auto crc = line_crc(combinator.name, args, combinator.result);
  if (crc != combinator.id && !published_id) {
    char text[64];
    std::snprintf(text, sizeof text, ": id #%08x, the line gives #%08x", combinator.id, crc);
    die(where + text);
  }
  return combinator;
}

void parse_file(const fs::path& path, Schema& schema) {
  std::ifstream in(path);
  if (!in) die("cannot read " + path.string());
  bool functions = false;
  int number = 0;
  static const std::regex layer(R"(^//\s*LAYER\s+(\d+)\s*$)");
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::smatch match;
    if (std::regex_match(line, match, layer)) schema.layer = std::stoi(match[1]);
    const bool published_id = line.ends_with("// id as published");
    if (auto comment = line.find("//"); comment != std::string::npos) line.erase(comment);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (line.empty()) continue;
    if (line == "---functions---") { functions = true; continue; }
    if (line == "---types---") { functions = false; continue; }
    const auto where = path.filename().string() + ":" + std::to_string(number);
    auto combinator = parse_line(line, functions, published_id, where);
    (functions ? schema.functions : schema.constructors).push_back(std::move(combinator));
  }
}

std::string cpp_name(const std::string& tl_name) {
  static const std::set<std::string> keywords = {
      "default", "delete", "long", "private", "public", "static", "export", "class", "new", "int",
      "short", "char", "bool", "true", "false", "this", "union", "register", "unsigned", "signed",
      "auto", "const", "operator", "template", "typename", "namespace", "friend", "inline", "volatile"};
  std::string name = replace_all(tl_name, ".", "_");
  if (keywords.contains(name)) name += "_";
  return name;
}

std::string vector_element(const std::string& type) {
  if (type.starts_with("Vector<") && type.ends_with(">")) return type.substr(7, type.size() - 8);
  return "";
}

class Generator {
 public:
  explicit Generator(Schema& schema) : schema_(schema) {}

  std::string cpp_type(const std::string& type, const Combinator& owner) const {
    if (type == "int" || type == "#") return "std::int32_t";
    if (type == "long") return "std::int64_t";
    if (type == "double") return "double";
    if (type == "string" || type == "bytes") return "std::string";
    if (type == "int128") return "Int128";
    if (type == "int256") return "Int256";
    if (type == "Bool" || type == "true") return "bool";
    if (type == "Object") return "Raw";
    if (type.starts_with("!") || owner.generics.contains(type)) return "Raw";
    if (auto element = vector_element(type); !element.empty()) return "std::vector<" + cpp_type(element, owner) + ">";
    if (!schema_.types.contains(type)) die(owner.name + ": unknown type " + type);
    return cpp_name(type);
  }

  std::string field_type(const Field& field, const Combinator& owner) const {
    const auto type = cpp_type(field.type, owner);
    if (field.flag_word.empty() || field.type == "true") return type;
    return "std::optional<" + type + ">";
  }

  // Types in an order where each is defined before the constructors that hold it.
  void order_types() {
    std::map<std::string, int> state;  // 0 new, 1 visiting, 2 done
    std::vector<std::string> order;
    std::function<void(const std::string&)> visit = [&](const std::string& type) {
      if (state[type] == 2) return;
      if (state[type] == 1) die("types hold each other: " + type);
      state[type] = 1;
      for (const auto* constructor : schema_.types[type])
        for (const auto& field : constructor->fields) {
          auto held = field.type;
          if (auto element = vector_element(held); !element.empty()) held = element;
          if (schema_.types.contains(held)) visit(held);
        }
      state[type] = 2;
      order.push_back(type);
    };
    for (const auto& type : schema_.type_order) visit(type);
    schema_.type_order = order;
  }

  void struct_for(std::ostream& out, const Combinator& combinator) const {
    out << "struct " << cpp_name(combinator.name) << " {\n";
    char id[16];
    std::snprintf(id, sizeof id, "0x%08x", combinator.id);
    out << "  static constexpr std::uint32_t kId = " << id << ";\n";
    if (combinator.function) out << "  using Result = " << cpp_type(combinator.result, combinator) << ";\n";
    for (const auto& field : combinator.fields) {
      if (field.type == "#") continue;
      out << "  " << field_type(field, combinator) << " " << cpp_name(field.name) << "{};\n";
    }
    out << "};\n";
  }

  void header(std::ostream& out) const {
    out << "#pragma once\n// Generated by tools/tlgen.cpp from src/telegram/schema; do not edit.\n"
           "#include <optional>\n#include <variant>\n\n#include \"telegram/tl_codec.hpp\"\n\n"
           "namespace scriptor::telegram::tl {\n\n"
        << "inline constexpr std::int32_t kLayer = " << schema_.layer << ";\n\n";
    for (const auto& type : schema_.type_order) {
      std::string alternatives;
      for (const auto* constructor : schema_.types.at(type)) {
        struct_for(out, *constructor);
        alternatives += (alternatives.empty() ? "" : ", ") + cpp_name(constructor->name);
      }
      out << "struct " << cpp_name(type) << " {\n  std::variant<" << alternatives << "> value;\n};\n\n";
    }
    for (const auto& function : schema_.functions) struct_for(out, function);
    out << "\n";
    for (const auto& type : schema_.type_order) {
      out << "void write(Writer& out, const " << cpp_name(type) << "& value);\n";
      out << "void read(Reader& in, " << cpp_name(type) << "& value);\n";
      for (const auto* constructor : schema_.types.at(type)) {
        out << "void write(Writer& out, const " << cpp_name(constructor->name) << "& value);\n";
        out << "void read(Reader& in, " << cpp_name(constructor->name) << "& value);\n";
      }
    }
    for (const auto& function : schema_.functions)
      out << "void write(Writer& out, const " << cpp_name(function.name) << "& value);\n";
    out << "\n}  // namespace scriptor::telegram::tl\n";
  }

  void writer_for(std::ostream& out, const Combinator& combinator) const {
    out << "void write(Writer& out, const " << cpp_name(combinator.name) << "& value) {\n";
    out << "  out.u32(" << cpp_name(combinator.name) << "::kId);\n";
    if (combinator.fields.empty()) out << "  (void)value;\n";
    for (const auto& field : combinator.fields) {
      const auto name = "value." + cpp_name(field.name);
      if (field.type == "#") {
        out << "  {\n    std::uint32_t flags = 0;\n";
        for (const auto& flagged : combinator.fields) {
          if (flagged.flag_word != field.name) continue;
          const auto member = "value." + cpp_name(flagged.name);
          out << "    if (" << (flagged.type == "true" ? member : member + ".has_value()") << ") flags |= 1u << "
              << flagged.flag_bit << ";\n";
        }
        out << "    out.u32(flags);\n  }\n";
      } else if (field.type == "true") {
        continue;
      } else if (!field.flag_word.empty()) {
        out << "  if (" << name << ") write(out, *" << name << ");\n";
      } else {
        out << "  write(out, " << name << ");\n";
      }
    }
    out << "}\n\n";
  }

  void fields_reader_for(std::ostream& out, const Combinator& combinator) const {
    out << "void read_fields(Reader& in, " << cpp_name(combinator.name) << "& value) {\n";
    if (combinator.fields.empty()) out << "  (void)in;\n  (void)value;\n";
    for (const auto& field : combinator.fields) {
      const auto name = "value." + cpp_name(field.name);
      if (field.type == "#") {
        out << "  const std::uint32_t " << field.name << " = in.u32();\n";
      } else if (field.type == "true") {
        out << "  " << name << " = (" << field.flag_word << " >> " << field.flag_bit << ") & 1u;\n";
      } else if (!field.flag_word.empty()) {
        out << "  if ((" << field.flag_word << " >> " << field.flag_bit << ") & 1u) read(in, " << name
            << ".emplace());\n";
      } else {
        out << "  read(in, " << name << ");\n";
      }
    }
    out << "}\n\n";
  }

  void source(std::ostream& out) const {
    out << "// Generated by tools/tlgen.cpp from src/telegram/schema; do not edit.\n"
           "#include \"telegram/tl_schema.hpp\"\n\nnamespace scriptor::telegram::tl {\nnamespace {\n\n";
    for (const auto& type : schema_.type_order)
      for (const auto* constructor : schema_.types.at(type)) fields_reader_for(out, *constructor);
    out << "}  // namespace\n\n";
    for (const auto& type : schema_.type_order) {
      const auto name = cpp_name(type);
      out << "void write(Writer& out, const " << name << "& value) {\n"
          << "  std::visit([&out](const auto& held) { write(out, held); }, value.value);\n}\n\n";
      out << "void read(Reader& in, " << name << "& value) {\n  switch (const std::uint32_t id = in.u32()) {\n";
      for (const auto* constructor : schema_.types.at(type)) {
        const auto alternative = cpp_name(constructor->name);
        out << "    case " << alternative << "::kId:\n      read_fields(in, value.value.emplace<" << alternative
            << ">());\n      return;\n";
      }
      out << "    default:\n      unknown_constructor(id, \"" << type << "\");\n  }\n}\n\n";
      for (const auto* constructor : schema_.types.at(type)) {
        writer_for(out, *constructor);
        const auto alternative = cpp_name(constructor->name);
        out << "void read(Reader& in, " << alternative << "& value) {\n  expect_id(in, " << alternative
            << "::kId, \"" << constructor->name << "\");\n  read_fields(in, value);\n}\n\n";
      }
    }
    for (const auto& function : schema_.functions) writer_for(out, function);
    out << "}  // namespace scriptor::telegram::tl\n";
  }

 private:
  Schema& schema_;
};

void write_if_changed(const fs::path& path, const std::string& text) {
  std::ifstream old(path, std::ios::binary);
  std::stringstream existing;
  existing << old.rdbuf();
  if (old && existing.str() == text) return;
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) die("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) die("usage: tlgen OUT_DIR SCHEMA.tl...");
  Schema schema;
  for (int i = 2; i < argc; ++i) parse_file(argv[i], schema);
  for (const auto& constructor : schema.constructors) {
    if (!schema.types.contains(constructor.result)) schema.type_order.push_back(constructor.result);
    schema.types[constructor.result].push_back(&constructor);
  }
  Generator generator(schema);
  generator.order_types();
  for (const auto& constructor : schema.constructors)
    for (const auto& field : constructor.fields) generator.field_type(field, constructor);
  const fs::path out_dir = fs::path(argv[1]) / "telegram";
  fs::create_directories(out_dir);
  std::ostringstream header, source;
  generator.header(header);
  generator.source(source);
  write_if_changed(out_dir / "tl_schema.hpp", header.str());
  write_if_changed(out_dir / "tl_schema.cpp", source.str());
  return 0;
}
