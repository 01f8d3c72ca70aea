#include "support/creation_watch.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <stdexcept>

namespace tavrell_downloader::testing {

struct CreationWatch::System {
  int fd = -1;
  std::size_t created = 0;
};

CreationWatch::CreationWatch(const std::filesystem::path& folder) : system_(std::make_unique<System>()) {
  system_->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (system_->fd < 0) throw std::runtime_error("inotify_init1 failed");
  if (::inotify_add_watch(system_->fd, folder.c_str(), IN_CREATE) < 0) {
    ::close(system_->fd);
    throw std::runtime_error("cannot watch " + folder.string());
  }
}

CreationWatch::~CreationWatch() { ::close(system_->fd); }

std::size_t CreationWatch::created() {
  alignas(inotify_event) char buffer[4096];
  for (ssize_t length; (length = ::read(system_->fd, buffer, sizeof buffer)) > 0;) {
    for (ssize_t offset = 0; offset < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      ++system_->created;
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return system_->created;
}

}  // namespace tavrell_downloader::testing
