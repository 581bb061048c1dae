#pragma once
// The library's exported functions (ibescript.h tells what they do). Only the library
// itself and its own tests declare them: a program loads them by name, beside other
// libraries that may export functions of the same names.
#include "ibescript/ibescript.h"

extern "C" {
int Connect(const char* parameters, IbeConnectErrorCallback onError);
int Disconnect(void);
int ExecScriptFile(const char* path, IbeErrorCallback onError, IbeProgressCallback onProgress, IbeDoneCallback onDone);
int ExecScriptText(const char* script, IbeErrorCallback onError, IbeProgressCallback onProgress, IbeDoneCallback onDone);
}
