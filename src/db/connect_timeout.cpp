/*
 * Reads the connect timeout from the environment at every call.
 */
#include "db/connect_timeout.h"

#include <cstdlib>

#include "platform/integer_text.h"

namespace db {

std::chrono::seconds ConnectTimeout() {
    constexpr int kDefault = 15;
    const char* setting = std::getenv("KOLVIRA_CONNECT_TIMEOUT");
    // Without the setting, or with one StrToIntDef cannot read, 15 s; zero or negative also falls
    // back to 15.
    const int seconds = setting ? platform::StrToIntDef(setting, kDefault) : kDefault;
    return std::chrono::seconds(seconds > 0 ? seconds : kDefault);
}

}  // namespace db
