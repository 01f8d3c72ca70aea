#include "platform/system_proxy.hpp"

namespace tavrell_downloader::platform {

std::optional<SystemProxySettings> system_proxy_settings() { return std::nullopt; }

}  // namespace tavrell_downloader::platform
