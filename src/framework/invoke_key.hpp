#pragma once
#include <string>

namespace scriptor::framework {

// 16 bytes from the system random source as 32 hex digits; stops the process when the
// source cannot be read (a predictable key would let any frame call commands).
std::string make_invoke_key();

// Compares without an early exit, so timing says nothing about the key.
bool same_key(const std::string& expected, const std::string& given);

}  // namespace scriptor::framework
