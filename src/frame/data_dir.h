// Where the show's data set is read from. The show names its files as they sit
// in the project, "data/..."; the entry chooses the folder those names are read
// from (--data DIR, else ./data, else the project's data/ beside the program).
#pragma once
#include <string>
#include <vector>

// The folder the show's "data/..." names are read from; "data" until set.
void data_dir_set(const std::string& dir);
const std::string& data_dir();

// The name "data/REST" as read from the chosen folder, DIR/REST; any other
// name as given. With the folder left at "data" every name stays as it is.
std::string data_path(const char* name);

// Chooses the data folder: `given` (--data) when it is not empty; else "data"
// in the working folder; else the project's data/ seen from the program's own
// folder `program_dir` (build/bin/ or bin/ of the project). True with the
// folder in `found`; false with every place looked at in `looked`.
bool data_dir_find(const std::string& given, const std::string& program_dir, std::string& found,
                   std::vector<std::string>& looked);

// The folder of the running program, empty when it cannot be told.
std::string data_dir_program_folder();

// The one line for a data folder that was not found (without the program name).
std::string data_dir_missing_line(const std::string& given, const std::vector<std::string>& looked);
