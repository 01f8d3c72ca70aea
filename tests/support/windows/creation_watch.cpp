#include "support/creation_watch.hpp"

#include <windows.h>

#include <array>
#include <stdexcept>

// The folder's changes are read asynchronously: once the first read is issued, the system
// keeps what happens until the next one, so nothing is missed between two calls of created().
namespace tavrell_downloader::testing {

struct CreationWatch::System {
  HANDLE folder = INVALID_HANDLE_VALUE;
  HANDLE event = nullptr;
  OVERLAPPED overlapped{};
  alignas(DWORD) std::array<char, 64 * 1024> buffer{};
  std::size_t created = 0;

  void read_next() {
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event;
    if (!::ReadDirectoryChangesW(folder, buffer.data(), static_cast<DWORD>(buffer.size()), FALSE,
                                 FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME, nullptr, &overlapped,
                                 nullptr)) {
      throw std::runtime_error("ReadDirectoryChangesW failed");
    }
  }

  // Counts the additions of every completed read.
  void collect() {
    DWORD length = 0;
    while (::GetOverlappedResult(folder, &overlapped, &length, FALSE)) {
      for (DWORD offset = 0; length > 0;) {
        const auto* entry = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer.data() + offset);
        if (entry->Action == FILE_ACTION_ADDED) ++created;
        if (entry->NextEntryOffset == 0) break;
        offset += entry->NextEntryOffset;
      }
      read_next();
    }
  }
};

CreationWatch::CreationWatch(const std::filesystem::path& folder) : system_(std::make_unique<System>()) {
  system_->folder = ::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (system_->folder == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot watch " + folder.string());
  system_->event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (system_->event == nullptr) {
    ::CloseHandle(system_->folder);
    throw std::runtime_error("CreateEventW failed");
  }
  system_->read_next();
}

CreationWatch::~CreationWatch() {
  ::CancelIoEx(system_->folder, &system_->overlapped);
  DWORD ignored = 0;
  ::GetOverlappedResult(system_->folder, &system_->overlapped, &ignored, TRUE);
  ::CloseHandle(system_->event);
  ::CloseHandle(system_->folder);
}

std::size_t CreationWatch::created() {
  system_->collect();
  return system_->created;
}

}  // namespace tavrell_downloader::testing
