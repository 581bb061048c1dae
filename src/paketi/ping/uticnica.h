#pragma once
// Owns a socket descriptor and closes it on every path.
#include <unistd.h>

class Uticnica {
public:
    explicit Uticnica(int fd) : fd_(fd) {}
    ~Uticnica() {
        if (fd_ >= 0) close(fd_);
    }
    Uticnica(const Uticnica&) = delete;
    Uticnica& operator=(const Uticnica&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};
