#pragma once
// Whole small files of the maintenance (settings, scheduler units, job numbers): read at
// once, and written so that a reader never meets half a file.
#include <optional>
#include <string>

// The file's bytes, or nothing where it cannot be opened.
std::optional<std::string> ProcitajAkoPostoji(const std::string& putanja);

// Writes beside the file and puts the new one in its place in one step: a write that
// fails (a full disk) leaves the file as it was. Throws platform::FileError.
void PisiFajl(const std::string& putanja, const std::string& sadrzaj);
