#pragma once

#include <cerrno>

#include <gtest/gtest.h>
#include <unistd.h>

namespace tavrell_downloader::test_support {

// Lets a test hold a child process at a point until the test has seen what it wants on the
// screen: the child passes the gate once for each time the test opens it. Made before the
// fork, so that both sides hold its pipe.
class Gate {
 public:
  Gate() { EXPECT_EQ(::pipe(fds_), 0); }
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  ~Gate() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }

  void open() const { EXPECT_EQ(::write(fds_[1], "x", 1), 1); }
  void pass() const {
    char byte = 0;
    while (::read(fds_[0], &byte, 1) < 0 && errno == EINTR) {
    }
  }

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace tavrell_downloader::test_support
