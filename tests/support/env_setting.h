#pragma once
// Sets (or, with nullptr, removes) an environment setting for one test and puts the
// old value back afterwards.
#include <cstdlib>
#include <optional>
#include <string>

namespace test_support {

class EnvSetting {
public:
    EnvSetting(std::string name, const char* value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        Apply(value);
    }
    EnvSetting(std::string name, const std::string& value) : EnvSetting(std::move(name), value.c_str()) {}
    ~EnvSetting() { Apply(old_ ? old_->c_str() : nullptr); }
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;

private:
    void Apply(const char* value) {
        if (value != nullptr) ::setenv(name_.c_str(), value, 1);
        else ::unsetenv(name_.c_str());
    }

    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace test_support
