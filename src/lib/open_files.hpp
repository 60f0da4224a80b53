#pragma once
// Thesis files named on the command line or handed over by a second launch, waiting
// for the front end to take them.
#include <string>
#include <vector>

#include "framework/invocation.hpp"

namespace scriptor {

// Whether a command-line argument names a thesis file: its lower-cased text ends with
// ".scriptor" and it names an existing regular file (links followed; relative paths
// against this process's working directory). Arguments that are not UTF-8 never qualify.
bool is_document_arg(const std::string& arg);

// The qualifying arguments, in order (the program path must already be removed).
std::vector<std::string> collect_document_args(const std::vector<std::string>& args);

// Appends to the pending list (argument order kept, duplicates kept).
void add_open_files(const std::vector<std::string>& paths);

// Single-instance callback of the running instance: queues the qualifying files of a
// second launch (`argv` with its program path first; a relative path is taken from `cwd`,
// the second launch's own directory, and queued whole), tells the page, and brings "main"
// to the front.
void on_second_instance(framework::App& app, const std::vector<std::string>& argv, const std::string& cwd);

// The whole pending list, in the order appended; the list is left empty.
std::vector<std::string> take_open_files();

}  // namespace scriptor
