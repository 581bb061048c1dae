#pragma once
// Which process needs a folder of the maintenance: one that runs a program from it or
// works in it. This program keeps no record of the update programs it started; it
// reads the running processes (of those it may look into; root sees all), so a copy
// restarted while an update program runs knows it as well, an update program that
// ended or crashed holds nothing, and a process id given again to another process
// neither keeps a folder nor frees one.
#include <optional>
#include <string>

#include "platform/user_lock.h"

// "proces <pid> (<name>) u <folder>" of the first process in the folder, this one
// counted too when ovajSeBroji; nothing when there is none.
std::optional<std::string> ProcesUFolderu(const std::string& folder, bool ovajSeBroji);

// Whether an update program runs: a process other than this one in a folder of the
// update folder (the copy of an immediate update, or of a schedule whose job started
// it) or in the work folder (where an earlier version started its update program). The
// text names the first such process and its folder.
std::optional<std::string> UpdateUToku(const std::string& koren, const std::string& radni);

// The check that no update program runs and the start of one are one step: this program
// holds this lock from its check to its start of an update program (across the copy and
// the answer), and a schedule's job from its check to its own start, so neither starts
// one beside an update program that the other is about to start. A lock of the user's
// own (platform/user_lock.h), named after the update folder.
platform::UserLock BravaPokretanjaUpdejta();
