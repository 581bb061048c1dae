#pragma once
// Sole owner of one interface of the Firebird client. On destruction it ends the
// object the way its kind ends (an attachment or a service detaches, a transaction rolls back, a
// statement is freed, a cursor or blob is closed) and releases it when that fails.
// A successful commit, close or detach releases the interface by itself; Forget()
// then tells the owner that nothing is left to end.
#include <utility>

#include "db/fb/fb_api.h"

namespace db::fb {

void End(Firebird::IAttachment* attachment);
void End(Firebird::ITransaction* transaction);
void End(Firebird::IStatement* statement);
void End(Firebird::IResultSet* cursor);
void End(Firebird::IBlob* blob);
void End(Firebird::IMessageMetadata* metadata);
void End(Firebird::IMetadataBuilder* builder);
void End(Firebird::IProvider* provider);
void End(Firebird::IXpbBuilder* builder);
void End(Firebird::IService* service);

template <class T>
class Owned {
public:
    Owned() = default;
    explicit Owned(T* object) : object_(object) {}
    ~Owned() { Reset(); }
    Owned(Owned&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    void Reset(T* object = nullptr) {
        if (object_) End(object_);
        object_ = object;
    }
    void Forget() { object_ = nullptr; }

private:
    T* object_ = nullptr;
};

}  // namespace db::fb
