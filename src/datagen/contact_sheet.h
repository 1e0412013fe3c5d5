// Contact sheet: every generated picture and texture as a labelled thumbnail.
#pragma once
#include "datagen/pictures.h"

#include <string>
#include <vector>

struct sheet_item {
    std::string label;
    painted image;
    bool levels; // show the top bytes as grey levels (alpha files)
};

bool contact_sheet_write(const std::string& path, const std::vector<sheet_item>& items);
