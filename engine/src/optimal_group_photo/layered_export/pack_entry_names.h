// File names of a material pack: labels made safe for any file system and kept unique within the pack.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace engine {

// The names given out so far in one pack, compared byte for byte.
using PackEntryNames = std::set<std::string, std::less<>>;

// Characters no file system takes (* ? \ | / " : < >, controls and 127..159) become "_", trailing dots and
// blanks go; an empty result is "图层".
std::string sanitize_file_name(std::string_view label);

// The folder joined with the sanitized label and extension, "_2", "_3", … added while the name is taken;
// the chosen name is added to the set.
std::string unique_pack_entry_name(const std::string& folder, std::string_view label, std::string_view extension,
                                   PackEntryNames& taken);

// The base photo's extension in ASCII lower case; "jpg" when the file name has none after its first character.
std::string pack_base_extension(const std::string& base_path);

}  // namespace engine
