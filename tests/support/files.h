// Whole-file reads and writes shared by the suites.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> read_bytes(const std::string& path);
bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The whole file as text; empty when it cannot be read.
std::string read_text(const std::string& path);

// A path in this process's own scratch directory (suites run side by side as
// processes); the directory is made on first use and removed at exit.
std::string scratch_path(const std::string& name);
