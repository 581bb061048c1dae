#pragma once
// The reply script of the standalone fake: one line per path,
//   PATH silent
//   PATH drop
//   PATH STATUS [delay=MS] [bom] [BODY]
// where BODY is the rest of the line, sent byte for byte (it may hold blanks), after a
// UTF-8 byte order mark when "bom" is given.
// Blank lines and lines beginning with "#" are skipped.
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "fakes/central_service.h"

namespace fakes {

// Throws std::runtime_error naming the line that does not follow the form.
std::pair<std::string, Reply> ParseReplyLine(const std::string& line);
std::vector<std::pair<std::string, Reply>> ParseReplyScript(std::istream& in);

}  // namespace fakes
