#pragma once
// The log levels. Each line carries its level's name; the same names, matched
// exactly, set the minimum level in confQV.json.
enum LoggingLevel : int { Debug = 1, Info = 2, Critical = 3 };
