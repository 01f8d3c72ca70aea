#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace tavrell_downloader::platform {

// Moves `from` to `to` in one step, replacing a file that is there.
[[nodiscard]] std::expected<void, std::error_code> rename_replacing(const std::filesystem::path& from,
                                                                    const std::filesystem::path& to);

// Moves `from` to `to` only if nothing at all is at `to` (a file, a folder, a symbolic link,
// even a dangling one); otherwise fails with "file exists" and changes nothing. The check
// and the move are one step, so a file that appears in between is never overwritten.
[[nodiscard]] std::expected<void, std::error_code> rename_without_replacing(const std::filesystem::path& from,
                                                                            const std::filesystem::path& to);

// The same guarantee for file systems that refuse the atomic no-replace rename: a hard link
// under the new name, which fails on any existing name, then removal of the old name.
// Used by rename_without_replacing; callable directly so that it can be tested everywhere.
[[nodiscard]] std::expected<void, std::error_code> rename_without_replacing_by_link(
    const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tavrell_downloader::platform
