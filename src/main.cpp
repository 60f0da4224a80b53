#include "lib/startup.hpp"

int main(int argc, char** argv) { scriptor::run(argc, argv); }
