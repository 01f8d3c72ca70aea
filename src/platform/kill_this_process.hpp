#pragma once

namespace tavrell_downloader::platform {

// Ends the process at once, as a power cut or the out-of-memory killer would from its point
// of view: no handler runs, no buffer is flushed, no destructor runs. Only for crash tests
// (the test-hooks library).
[[noreturn]] void kill_this_process() noexcept;

}  // namespace tavrell_downloader::platform
