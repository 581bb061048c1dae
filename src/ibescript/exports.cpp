// The library's exported functions. No error leaves them: a failure is reported
// through the caller's callbacks.
#include <fstream>
#include <iterator>
#include <string>

#include "ibescript/exports.h"
#include "ibescript/masking.h"
#include "ibescript/script_runner.h"
#include "ibescript/session.h"
#include "platform/exception.h"

// C linkage and default visibility export each function under its plain, unmangled name, which is
// how a loading program finds it.
#define IBESCRIPT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A null text becomes empty, as the interface promises.
std::string TextOf(const char* text) { return text != nullptr ? text : ""; }

// Ends a call that never reached the script. It reports the error, then a done with code 0, and
// returns 0, just as a failed script reports.
int Fail(const ibescript::Callbacks& callbacks, const std::string& text, const std::string& error) {
    if (callbacks.onError != nullptr) callbacks.onError(text.c_str(), error.c_str());
    if (callbacks.onDone != nullptr) callbacks.onDone(text.c_str(), 0);
    return 0;
}

int Run(const std::string& script, const ibescript::Callbacks& callbacks) {
    auto& session = ibescript::Session::Instance();
    // The lock returned by the session is kept until RunScript returns, covering every statement
    // the script runs on the connection.
    const auto lock = session.Lock();
    return ibescript::RunScript(script, session.Connection(), callbacks);
}

}  // namespace

IBESCRIPT_EXPORT int Connect(const char* parameters, IbeConnectErrorCallback onError) {
    std::string error;
    try {
        auto& session = ibescript::Session::Instance();
        const auto lock = session.Lock();
        session.Open(TextOf(parameters));
        return 1;
    } catch (const platform::Exception& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Connect failed";
    }
    // The error text may echo the connect text, so any password in it is masked before the
    // callback sees it.
    error = ibescript::MaskCredentials(error);
    if (onError != nullptr) onError(error.c_str());
    return 0;
}

IBESCRIPT_EXPORT int Disconnect(void) {
    try {
        auto& session = ibescript::Session::Instance();
        const auto lock = session.Lock();
        session.Close();
    } catch (...) {
        // Closing never fails the caller: the connection is let go either way.
    }
    return 1;
}

IBESCRIPT_EXPORT int ExecScriptText(const char* script, IbeErrorCallback onError, IbeProgressCallback onProgress,
                                    IbeDoneCallback onDone) {
    const ibescript::Callbacks callbacks{onError, onProgress, onDone};
    try {
        return Run(TextOf(script), callbacks);
    } catch (...) {
        // An error escaping RunScript loses its detail here; only a fixed text reaches the caller.
        return Fail(callbacks, "", "The script could not be run");
    }
}

IBESCRIPT_EXPORT int ExecScriptFile(const char* path, IbeErrorCallback onError, IbeProgressCallback onProgress,
                                    IbeDoneCallback onDone) {
    const ibescript::Callbacks callbacks{onError, onProgress, onDone};
    const std::string file = TextOf(path);
    try {
        std::ifstream in(file, std::ios::binary);
        // A file that cannot be opened is reported with its path in place of the statement text.
        if (!in) return Fail(callbacks, file, "Cannot open the script file");
        // The whole file is read as raw bytes, with no newline conversion, and run just as
        // ExecScriptText would run it.
        return Run(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), callbacks);
    } catch (...) {
        return Fail(callbacks, file, "The script could not be run");
    }
}
